// A session's form stack and the handling of its requests: rendering, post-back checks, applying
// values, dispatching events and answering asynchronous events with the controls they changed.
#include "platform/web/Session.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/web/Application.h"
#include "platform/web/Control.h"
#include "platform/web/Html.h"
#include "platform/web/Page.h"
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

void AppendControlJson(std::string& out, const std::string& id, std::string_view html) {
  out += out.back() == '[' ? "{\"id\":" : ",{\"id\":";
  AppendJsonString(out, id);
  out += ",\"html\":";
  AppendJsonString(out, html);
  out += '}';
}

// A control's own HTML with the HTML of its direct children replaced by their names, so that a
// change inside a child does not count as a change of its container.
std::string OwnHtml(const std::string& html, const TRenderRecord& record, const TIWControl& control,
                    const std::vector<const TIWControl*>& children) {
  const auto span = record.Spans.at(control.GetName());
  std::vector<std::pair<std::pair<size_t, size_t>, const std::string*>> inner;
  for (const TIWControl* child : children) {
    if (const auto it = record.Spans.find(child->GetName()); it != record.Spans.end()) {
      inner.emplace_back(it->second, &child->GetName());
    }
  }
  std::sort(inner.begin(), inner.end());
  std::string own;
  size_t at = span.first;
  for (const auto& [childSpan, name] : inner) {
    if (childSpan.first < at || childSpan.second > span.second) {
      continue;  // not inside this control's HTML
    }
    own.append(html, at, childSpan.first - at);
    own += '\x01' + *name + '\x01';
    at = childSpan.second;
  }
  own.append(html, at, span.second - at);
  return own;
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

Response Session::HandlePage() {
  ProcessReleases();
  return RenderPage({});
}

Response Session::RenderPage(std::string message) {
  TIWAppForm& form = EnsureActiveForm();
  if (!FNotice.empty()) {
    message = std::exchange(FNotice, {}) + (message.empty() ? "" : "\n") + message;
  }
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
  FRecord = std::move(record);
  FRecord.Spans.clear();  // only asynchronous answers compare spans, and they make their own
  return response;
}

Response Session::HandlePost(std::string_view body, bool async) {
  ProcessReleases();
  TIWAppForm& form = EnsureActiveForm();
  const auto fields = ParseFormUrlEncoded(body);
  PostBack post;
  const Refusal refusal = fields ? Check(form, *fields, async, post) : Refusal::Malformed;
  if (refusal != Refusal::None) {
    return Refuse(refusal, async);
  }
  if (async) {
    return AsyncAnswer(form, *fields, post);
  }
  std::string message = MessageOfFailure([&] {
    ApplyValues(form, *fields);
    FireEvent(post, *fields);
  });
  ProcessReleases();
  return RenderPage(std::move(message));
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

Response Session::Refuse(Refusal refusal, bool async) {
  if (!async) {
    Response response = RenderPage({});
    response.Refused = refusal;
    return response;
  }
  // The page's script answers a refusal by loading the current page.
  Response response;
  response.Status = 409;
  response.Refused = refusal;
  response.SetHeader("Content-Type", "application/json");
  response.SetHeader("Cache-Control", "no-store");
  response.Body = "{\"refused\":";
  AppendJsonString(response.Body, RefusalName(refusal));
  response.Body += '}';
  return response;
}

Response Session::HandleRows(std::string_view body) {
  ProcessReleases();
  TIWAppForm& form = EnsureActiveForm();
  const auto fields = ParseFormUrlEncoded(body);
  if (!fields) {
    return Refuse(Refusal::Malformed, true);
  }
  TFieldMap values;
  for (const auto& [name, value] : *fields) {
    if (!values.emplace(name, value).second) {
      return Refuse(Refusal::Malformed, true);
    }
  }
  if (values.count("IW_Tree") == 0) {
    return Refuse(Refusal::Malformed, true);
  }
  if (const Refusal refusal = CheckPage(form, values); refusal != Refusal::None) {
    return Refuse(refusal, true);
  }
  const std::string name(values["IW_Tree"]);
  const auto* tree = dynamic_cast<const TIWTreeView*>(FindControl(form, name));
  const auto rendered = FRecord.Controls.find(name);
  if (tree == nullptr) {
    return Refuse(Refusal::UnknownControl, true);
  }
  if (rendered == FRecord.Controls.end()) {
    return Refuse(Refusal::ControlNotActionable, true);
  }
  const auto state = TTreeState::Parse(values[name]);
  std::optional<int> focus;
  const auto anchor =
      state ? RowsAnchor(*tree, *state, values, rendered->second, focus) : std::nullopt;
  if (!anchor) {
    return Refuse(Refusal::InvalidValue, true);
  }
  THtmlWriter html;
  TRenderRecord scratch;
  TRenderContext context(form, form.GetLayoutMgr(), html, scratch);
  tree->RenderRowList(context, *state, *anchor, rendered->second.Actionable, &rendered->second,
                      rendered->second);
  Response response;
  response.SetHeader("Content-Type", "application/json");
  response.SetHeader("Cache-Control", "no-store");
  response.Body = "{\"id\":";
  AppendJsonString(response.Body, name + "-rows");
  response.Body += ",\"html\":";
  AppendJsonString(response.Body, html.Take());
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

Response Session::AsyncAnswer(TIWAppForm& form, const TFormFields& fields, const PostBack& post) {
  TRenderRecord before;
  TRenderRecord after;
  // The values are applied first, so that what the user typed does not count as a change.
  std::string message = MessageOfFailure([&] { ApplyValues(form, fields); });
  const std::string beforeHtml = RenderControls(form, before, HeldRecord(form));
  if (message.empty()) {
    message = MessageOfFailure([&] { FireEvent(post, fields); });
  }
  Response response;
  response.SetHeader("Content-Type", "application/json");
  response.SetHeader("Cache-Control", "no-store");
  ProcessReleases();
  if (GetActiveForm() != &form) {
    // The handler ended or covered the form: the browser loads the page that is active now.
    return ReloadAnswer();
  }
  const std::string afterHtml = RenderControls(form, after, HeldRecord(form));
  std::unordered_map<const TIWControl*, std::vector<const TIWControl*>> children;
  std::vector<const TIWControl*> controls;
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    if (const auto* control = dynamic_cast<const TIWControl*>(form.GetComponent(i))) {
      controls.push_back(control);
      children[control->GetParent()].push_back(control);
    }
  }
  std::unordered_set<const TIWControl*> changed;
  for (const TIWControl* control : controls) {
    if (after.Spans.count(control->GetName()) == 0) {
      continue;  // inside a hidden container: sent with the container if that changed
    }
    const auto& own = children[control];
    if (before.Spans.count(control->GetName()) == 0 ||
        OwnHtml(beforeHtml, before, *control, own) != OwnHtml(afterHtml, after, *control, own)) {
      changed.insert(control);
    }
  }
  response.Body = "{\"controls\":[";
  for (const TIWControl* control : controls) {
    bool insideChanged = false;
    for (const TIWControl* up = control->GetParent(); up != nullptr; up = up->GetParent()) {
      insideChanged = insideChanged || changed.count(up) != 0;
    }
    if (changed.count(control) != 0 && !insideChanged) {
      const auto span = after.Spans.at(control->GetName());
      AppendControlJson(response.Body, control->GetName(),
                        std::string_view(afterHtml).substr(span.first, span.second - span.first));
    }
  }
  response.Body += ']';
  if (!message.empty()) {
    response.Body += ",\"error\":";
    AppendJsonString(response.Body, message);
  }
  response.Body += '}';
  FRecord.Controls = std::move(after.Controls);
  return response;
}

}  // namespace web
