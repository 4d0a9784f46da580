// A session's form stack and the handling of its requests: rendering, post-back checks, applying
// values, dispatching events and answering asynchronous events with the controls they changed.
#include "platform/web/Session.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/web/Application.h"
#include "platform/web/Control.h"
#include "platform/web/Html.h"
#include "platform/web/Page.h"
#include "platform/web/Patch.h"
#include "platform/web/Random.h"
#include "platform/web/TreeView.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

constexpr size_t kTokenBytes = 32;

std::string MessageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "The request could not be completed";
  }
}

// Runs `work`; returns the message of what it raised, or an empty text when it succeeded. An
// error of a handler is shown on the page and leaves the session usable.
template <class F>
std::string MessageOfFailure(F&& work) {
  try {
    work();
  } catch (...) {
    return MessageOf(std::current_exception());
  }
  return {};
}

TIWControl* FindControl(const TIWAppForm& form, const std::string& name) {
  auto* control = dynamic_cast<TIWControl*>(form.FindComponent(name));
  // Names are matched exactly: the page sends them as it received them.
  return control != nullptr && control->GetName() == name ? control : nullptr;
}

bool IsFrameworkField(const std::string& name) {
  return name == "IW_FormId" || name == "IW_Seq" || name == "IW_Token" || name == "IW_Event" ||
         name == "IW_Item";
}

using TNames = std::unordered_set<std::string>;

// The controls whose value the browser sent but whose markup does not show it (password boxes
// someone typed into): after an event the browser shows them as a render would, empty.
TNames TypedAndHidden(const TIWAppForm& form, const TFormFields& fields) {
  TNames names;
  for (const auto& [name, value] : fields) {
    const TIWControl* control = value.empty() ? nullptr : FindControl(form, name);
    if (control != nullptr && control->HidesItsValue()) {
      names.insert(name);
    }
  }
  return names;
}

// Whether the browser sent every value as the held page rendered it (checked post-backs name
// each field once): applying them then changed nothing the page shows.
bool SendsRenderedValues(const TRenderRecord& held, const TFormFields& fields) {
  std::unordered_map<std::string_view, std::string_view> sent;
  for (const auto& [name, value] : fields) {
    if (!IsFrameworkField(name)) {
      sent.emplace(name, value);
    }
  }
  for (const auto& [name, rendered] : held.Controls) {
    if (!rendered.TakesValue) {
      continue;
    }
    const auto value = sent.find(name);
    const bool same = value == sent.end()
                          ? !rendered.Value.has_value()
                          : rendered.Value.has_value() && *rendered.Value == value->second;
    if (!same) {
      return false;
    }
  }
  return true;
}

// The record of a page as the session keeps it, to judge what comes back from the page: where
// each control lay in the rendering mattered only while it was compared.
TRenderRecord Held(TRenderRecord record) {
  record.Spans = {};
  return record;
}

}  // namespace

// The checked parts of a post-back.
struct Session::PostBack {
  TIWControl* Event = nullptr;
  std::string Item;
};

Session::Session(WebApplication& application, std::string id)
    : FApplication(application), FId(std::move(id)), FToken(RandomHex(kTokenBytes)) {}

Session::~Session() {
  FreeFormsAndData();
}

void Session::FreeFormsAndData() {
  FReleased.clear();
  while (!FForms.empty()) {
    FForms.pop_back();
  }
  FData.reset();
}

void Session::Restart(std::string notice) {
  FreeFormsAndData();
  FData = FApplication.CreateSessionData(*this);
  FToken = RandomHex(kTokenBytes);
  FRecord = {};
  FNotice = std::move(notice);
  FSignedIn = false;
  RenewId();
}

TIWAppForm* Session::Show(std::unique_ptr<TIWAppForm> form) {
  if (form == nullptr) {
    throw EWebError("Show needs a form");
  }
  if (&form->GetSession() != this) {
    throw EWebError("Form " + form->ClassName() + " belongs to another session");
  }
  FForms.push_back(std::move(form));
  return FForms.back().get();
}

TIWAppForm* Session::GetActiveForm() const {
  return FForms.empty() ? nullptr : FForms.back().get();
}

TIWAppForm* Session::GetForm(int index) const {
  if (index < 0 || index >= GetFormCount()) {
    throw rtl::EListError("Form index out of bounds (" + std::to_string(index) + ")");
  }
  return FForms[static_cast<size_t>(index)].get();
}

void Session::Release(TIWAppForm& form) {
  const bool shown = std::any_of(FForms.begin(), FForms.end(),
                                 [&](const auto& shownForm) { return shownForm.get() == &form; });
  if (!shown) {
    throw EWebError("Form " + form.ClassName() + " cannot be released: it is not shown");
  }
  if (std::find(FReleased.begin(), FReleased.end(), &form) == FReleased.end()) {
    FReleased.push_back(&form);
  }
}

void Session::ProcessReleases() {
  std::vector<std::unique_ptr<TIWAppForm>> ended;
  for (TIWAppForm* form : FReleased) {
    const auto it = std::find_if(FForms.begin(), FForms.end(),
                                 [form](const auto& shownForm) { return shownForm.get() == form; });
    ended.push_back(std::move(*it));
    FForms.erase(it);
  }
  FReleased.clear();
  while (!ended.empty()) {
    ended.pop_back();
  }
}

void Session::RenewId() {
  FToken = RandomHex(kTokenBytes);
  FRenewRequested = true;
}

bool Session::TakeRenewRequest() {
  return std::exchange(FRenewRequested, false);
}

TIWAppForm& Session::EnsureActiveForm() {
  if (FForms.empty()) {
    // The first page, or every form has ended: the session starts again at the main form.
    Show(FApplication.CreateMainForm(*this));
  }
  return *FForms.back();
}

Response Session::Handle(TRoute route, std::string_view body) {
  Response response = HandleRoute(route, body);
  if (FRestartNotice) {
    // The answer rendered for the old session is dropped: nothing of it may reach the browser.
    Restart(*std::exchange(FRestartNotice, std::nullopt));
    return AnswerAfterRestart(route);
  }
  return response;
}

Response Session::HandleRoute(TRoute route, std::string_view body) {
  switch (route) {
    case TRoute::Page:
      ProcessReleases();
      return RenderPage({});
    case TRoute::Rows:
      return HandleRows(body);
    default:
      return HandlePost(body, route);
  }
}

Response Session::AnswerAfterRestart(TRoute route) {
  switch (route) {
    case TRoute::PlainPost:
      return SeeThePage();
    case TRoute::Async:
    case TRoute::Rows:
      return ReloadAnswer();
    default:
      return RenderPage({});
  }
}

std::string Session::WithNotice(std::string message) {
  if (FNotice.empty()) {
    return message;
  }
  return std::exchange(FNotice, {}) + (message.empty() ? "" : "\n") + message;
}

Response Session::RenderPage(std::string message) {
  TIWAppForm& form = EnsureActiveForm();
  message = WithNotice(std::move(message));
  if (std::string failure = MessageOfFailure([&] { form.TriggerRender(); }); !failure.empty()) {
    message += (message.empty() ? "" : "\n") + failure;
  }
  TRenderRecord record;
  record.FormInstance = form.GetInstance();
  record.Sequence = ++FSequence;
  Response response;
  response.Body = RenderDocument(form, MaskSecret(FToken), message, record, HeldRecord(form));
  response.SetHeader("Content-Type", "text/html; charset=utf-8");
  response.SetHeader("Cache-Control", "no-store");
  FRecord = Held(std::move(record));
  return response;
}

Response Session::HandlePost(std::string_view body, TRoute route) {
  ProcessReleases();
  TIWAppForm& form = EnsureActiveForm();
  const auto fields = ParseFormUrlEncoded(body);
  PostBack post;
  const bool async = route == TRoute::Async;
  const Refusal refusal = fields ? Check(form, *fields, async, post) : Refusal::Malformed;
  if (refusal != Refusal::None) {
    return Refuse(refusal, route);
  }
  if (route != TRoute::PlainPost) {
    return EventAnswer(form, *fields, post, route);
  }
  std::string message = MessageOfFailure([&] {
    ApplyValues(form, *fields);
    FireEvent(post, *fields);
  });
  ProcessReleases();
  if (std::optional<Response> attachment = TakeAttachment(message)) {
    return std::move(*attachment);
  }
  FNotice = WithNotice(std::move(message));  // shown by the page the redirect leads to
  return SeeThePage();
}

Response Session::AttachmentAnswer(const std::string& fileName, std::string contentType) {
  const bool plain = !fileName.empty() && std::all_of(fileName.begin(), fileName.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
  });
  if (!plain) {
    throw EWebError("A file to download needs a name of letters, digits, '.', '-' and '_', not \"" +
                    fileName + "\"");
  }
  Response response;
  response.SetHeader("Content-Type", std::move(contentType));
  response.SetHeader("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
  response.SetHeader("Cache-Control", "no-store");
  return response;
}

void Session::AnswerWithAttachment(std::string fileName, std::string contentType,
                                   std::string body) {
  FAttachment = std::make_unique<Response>(AttachmentAnswer(fileName, std::move(contentType)));
  FAttachment->Body = std::move(body);
}

void Session::AnswerWithAttachment(std::string fileName, std::string contentType,
                                   TBodyProducer producer) {
  FAttachment = std::make_unique<Response>(AttachmentAnswer(fileName, std::move(contentType)));
  FAttachment->Producer = std::move(producer);
}

std::optional<Response> Session::TakeAttachment(const std::string& message) {
  const std::unique_ptr<Response> attachment = std::move(FAttachment);
  if (!message.empty() || attachment == nullptr) {
    return std::nullopt;
  }
  return std::move(*attachment);
}

const TRenderRecord* Session::HeldRecord(const TIWAppForm& form) const {
  return FRecord.FormInstance == form.GetInstance() ? &FRecord : nullptr;
}

Refusal Session::CheckPage(const TIWAppForm& form, const TFieldMap& framework) const {
  if (framework.count("IW_FormId") == 0 || framework.count("IW_Seq") == 0 ||
      framework.count("IW_Token") == 0) {
    return Refusal::Malformed;
  }
  if (!IsMaskOf(framework.at("IW_Token"), FToken)) {
    return Refusal::WrongToken;
  }
  if (framework.at("IW_FormId") != std::to_string(form.GetInstance())) {
    return Refusal::NotActiveForm;
  }
  if (FRecord.FormInstance != form.GetInstance() ||
      framework.at("IW_Seq") != std::to_string(FRecord.Sequence)) {
    return Refusal::StaleRender;
  }
  return Refusal::None;
}

Refusal Session::Check(TIWAppForm& form, const TFormFields& fields, bool async,
                       PostBack& post) const {
  TFieldMap framework;
  std::unordered_set<std::string_view> names;
  std::string_view event;
  for (const auto& [name, value] : fields) {
    if (name == "IW_Event") {
      // The hidden field and a clicked button both carry the name; one event at most.
      if (!value.empty() && !event.empty() && event != value) {
        return Refusal::Malformed;
      }
      event = value.empty() ? event : std::string_view(value);
    } else if (!names.insert(name).second) {
      return Refusal::Malformed;
    } else if (IsFrameworkField(name)) {
      framework[name] = value;
    }
  }
  if (const Refusal refusal = CheckPage(form, framework); refusal != Refusal::None) {
    return refusal;
  }
  post.Item = framework.count("IW_Item") != 0 ? std::string(framework["IW_Item"]) : "";
  if (!event.empty()) {
    post.Event = FindControl(form, std::string(event));
    if (const Refusal refusal = CheckEvent(post, async); refusal != Refusal::None) {
      return refusal;
    }
  } else if (async || !post.Item.empty()) {
    return Refusal::Malformed;
  }
  for (const auto& [name, value] : fields) {
    if (IsFrameworkField(name)) {
      continue;
    }
    const TIWControl* control = FindControl(form, name);
    if (control == nullptr) {
      return Refusal::UnknownControl;
    }
    const auto rendered = FRecord.Controls.find(name);
    if (rendered == FRecord.Controls.end() || !rendered->second.TakesValue) {
      return Refusal::ValueNotEditable;
    }
    if (!control->AcceptsValue(value)) {
      return Refusal::InvalidValue;
    }
  }
  return Refusal::None;
}

Refusal Session::CheckEvent(PostBack& post, bool async) const {
  if (post.Event == nullptr) {
    return Refusal::UnknownControl;
  }
  const auto rendered = FRecord.Controls.find(post.Event->GetName());
  if (rendered == FRecord.Controls.end() || !rendered->second.Actionable ||
      rendered->second.Async != async) {
    return Refusal::ControlNotActionable;
  }
  if (!post.Event->KnowsItem(post.Item, rendered->second)) {
    return Refusal::UnknownItem;
  }
  return Refusal::None;
}

void Session::ApplyValues(TIWAppForm& form, const TFormFields& fields) {
  std::unordered_map<std::string_view, const std::string*> values;
  for (const auto& [name, value] : fields) {
    values.emplace(name, &value);
  }
  // Every rendered input hears from the post-back; one the browser left out (an unchecked box)
  // gets nullopt.
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    auto* control = dynamic_cast<TIWControl*>(form.GetComponent(i));
    if (control == nullptr) {
      continue;
    }
    const auto rendered = FRecord.Controls.find(control->GetName());
    if (rendered != FRecord.Controls.end() && rendered->second.TakesValue) {
      const auto value = values.find(control->GetName());
      control->ApplyValue(value == values.end() ? std::nullopt
                                                : std::optional<std::string>(*value->second));
    }
  }
}

void Session::FireEvent(const PostBack& post, const TFormFields& fields) {
  if (post.Event == nullptr) {
    return;
  }
  rtl::TStringList params;
  for (const auto& [name, value] : fields) {
    params.Add(name + "=" + value);
  }
  post.Event->FireEvent(post.Item, params);
}

Response Session::Refuse(Refusal refusal, TRoute route) {
  Response response;
  if (route == TRoute::PlainPost) {
    response = SeeThePage();
  } else if (route == TRoute::Event) {
    response = RenderPage({});
  } else {
    // The page's script answers a refusal by loading the current page.
    response.Status = 409;
    response.SetHeader("Content-Type", "application/json");
    response.SetHeader("Cache-Control", "no-store");
    response.Body = "{\"refused\":";
    AppendJsonString(response.Body, RefusalName(refusal));
    response.Body += '}';
  }
  response.Refused = refusal;
  return response;
}

Response Session::SeeThePage() {
  Response response;
  response.Status = 303;
  response.SetHeader("Location", "/");
  response.SetHeader("Cache-Control", "no-store");
  return response;
}

Response Session::HandleRows(std::string_view body) {
  ProcessReleases();
  TIWAppForm& form = EnsureActiveForm();
  const auto fields = ParseFormUrlEncoded(body);
  if (!fields) {
    return Refuse(Refusal::Malformed, TRoute::Rows);
  }
  TFieldMap values;
  for (const auto& [name, value] : *fields) {
    if (!values.emplace(name, value).second) {
      return Refuse(Refusal::Malformed, TRoute::Rows);
    }
  }
  if (values.count("IW_Tree") == 0) {
    return Refuse(Refusal::Malformed, TRoute::Rows);
  }
  if (const Refusal refusal = CheckPage(form, values); refusal != Refusal::None) {
    return Refuse(refusal, TRoute::Rows);
  }
  const std::string name(values["IW_Tree"]);
  auto* tree = dynamic_cast<TIWTreeView*>(FindControl(form, name));
  const auto rendered = FRecord.Controls.find(name);
  if (tree == nullptr) {
    return Refuse(Refusal::UnknownControl, TRoute::Rows);
  }
  if (rendered == FRecord.Controls.end() || rendered->second.Tree == nullptr) {
    return Refuse(Refusal::ControlNotActionable, TRoute::Rows);
  }
  const auto state = TTreeState::Parse(values[name]);
  std::optional<int> focus;
  const auto anchor =
      state ? RowsAnchor(*tree, *state, values, rendered->second, focus) : std::nullopt;
  if (!anchor) {
    return Refuse(Refusal::InvalidValue, TRoute::Rows);
  }
  // The tree keeps what the browser says of it, as a post-back would give it, so that the next
  // render shows the same rows.
  tree->ApplyValue(std::string(values[name]));
  THtmlWriter html;
  TRenderRecord scratch;
  TRenderContext context(form, form.GetLayoutMgr(), html, scratch);
  const TRenderedList held = rendered->second.Tree->List;
  tree->RenderRowList(context, *state, *anchor, rendered->second.Actionable, &rendered->second,
                      rendered->second);
  Response response;
  response.SetHeader("Content-Type", "application/json");
  response.SetHeader("Cache-Control", "no-store");
  response.Body = "{\"id\":";
  AppendJsonString(response.Body, name + "-rows");
  response.Body += ',';
  // Only the rows the page does not hold yet travel.
  AppendRowList(response.Body, html.Take(), rendered->second.Tree->List, held);
  if (focus) {
    response.Body += ",\"focus\":";
    AppendNumber(response.Body, *focus);
  }
  response.Body += '}';
  return response;
}

std::optional<int> Session::RowsAnchor(const TIWTreeView& tree, const TTreeState& state,
                                       const TFieldMap& values, const TRenderedControl& rendered,
                                       std::optional<int>& focus) {
  const auto value = [&](const char* field) {
    const auto it = values.find(field);
    return it != values.end() ? std::optional<std::string_view>(it->second) : std::nullopt;
  };
  // The item a search or a step to the parent starts from: one the page was sent.
  const TIWTreeViewItem* from = nullptr;
  if (const auto item = value("IW_Item"); item && !item->empty()) {
    if (!tree.KnowsItem(*item, rendered)) {
      return std::nullopt;
    }
    from = tree.FindItemById(std::stoi(std::string(*item)));
  }
  if (const auto row = value("IW_Row")) {
    int index = 0;
    return ParseIndex(*row, std::max(1, tree.RowCount(state)), index) ? std::optional(index)
                                                                      : std::nullopt;
  }
  if (const auto prefix = value("IW_Find")) {
    const int after = from != nullptr ? tree.RowOf(*from, state) : -1;
    const std::optional<int> row = tree.FindRow(state, after, *prefix);
    if (row) {
      focus = tree.ItemAtRow(state, *row);
    }
    return row.value_or(-1);
  }
  if (value("IW_Parent")) {
    const TIWTreeViewItem* parent = from != nullptr ? from->GetParent() : nullptr;
    if (parent == nullptr) {
      return std::nullopt;
    }
    focus = parent->GetId();
    return tree.RowOf(*parent, state);
  }
  return -1;
}

Response Session::ReloadAnswer() {
  Response response;
  response.SetHeader("Content-Type", "application/json");
  response.SetHeader("Cache-Control", "no-store");
  response.Body = "{\"reload\":true}";
  return response;
}

Response Session::EventAnswer(TIWAppForm& form, const TFormFields& fields, const PostBack& post,
                              TRoute route) {
  const bool async = route == TRoute::Async;
  // The values are applied first, so that what the user typed does not count as a change.
  std::string message = MessageOfFailure([&] { ApplyValues(form, fields); });
  // The event's changes are what differs from the page the browser holds with its values
  // applied. When it sent every value back as rendered, that is the page as it was answered;
  // otherwise the form is rendered with the values first, so that what the user typed or
  // switched does not count as a change.
  const TRenderRecord* held = HeldRecord(form);
  TOwnHashes applied;
  const TOwnHashes* before = &applied;
  if (held != nullptr && !held->OwnHashes.empty() && SendsRenderedValues(*held, fields)) {
    before = &held->OwnHashes;
  } else {
    TRendering rendering;
    rendering.Html = RenderControls(form, rendering.Record, held);
    applied = OwnHashes(form, rendering);
  }
  if (message.empty()) {
    message = MessageOfFailure([&] { FireEvent(post, fields); });
  }
  ProcessReleases();
  std::optional<Response> attachment = TakeAttachment(message);
  if (FTerminated) {
    return ReloadAnswer();  // signed out: the next page is a new session's
  }
  if (attachment && !async && GetActiveForm() == &form) {
    return std::move(*attachment);  // the page the browser holds stays current
  }
  if (GetActiveForm() != &form) {
    // The handler ended or covered the form: the form that is active now comes whole.
    return async ? ReloadAnswer() : RenderPage(std::move(message));
  }
  message = WithNotice(std::move(message));
  if (!async) {
    if (std::string failure = MessageOfFailure([&] { form.TriggerRender(); }); !failure.empty()) {
      message += (message.empty() ? "" : "\n") + failure;
    }
  }
  TRendering after;
  after.Record.FormInstance = form.GetInstance();
  after.Record.Sequence = async ? FRecord.Sequence : ++FSequence;
  after.Html = RenderControls(form, after.Record, HeldRecord(form));
  Response response;
  response.SetHeader("Content-Type", "application/json");
  response.SetHeader("Cache-Control", "no-store");
  response.Body = "{";
  if (!async) {
    response.Body += "\"seq\":";
    AppendNumber(response.Body, static_cast<int64_t>(after.Record.Sequence));
    response.Body += ',';
  }
  response.Body += "\"token\":";
  AppendJsonString(response.Body, MaskSecret(FToken));
  response.Body += ',';
  AppendPatch(response.Body, form, *before, after, FRecord,
              async ? TNames() : TypedAndHidden(form, fields));
  response.Body += "\"error\":";
  AppendJsonString(response.Body, message);
  response.Body += '}';
  FRecord = Held(std::move(after.Record));
  return response;
}

}  // namespace web
