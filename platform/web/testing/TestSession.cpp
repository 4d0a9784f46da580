// The harness's browser session.
#include "platform/web/testing/TestSession.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "platform/web/Html.h"
#include "platform/web/TreeView.h"

namespace web::testing {
namespace {

// Just enough JSON for the asynchronous answers: objects, arrays, strings and literals.
struct TJson {
  enum class Kind { Null, Boolean, Number, String, Array, Object } Type = Kind::Null;
  bool Boolean = false;
  double Number = 0;
  std::string String;
  std::vector<TJson> Items;
  std::map<std::string, TJson> Members;

  const TJson* Member(const std::string& name) const {
    const auto it = Members.find(name);
    return it == Members.end() ? nullptr : &it->second;
  }
};

class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : FText(text) {}

  TJson Read() {
    TJson value = Value();
    Blanks();
    if (FAt != FText.size()) {
      Fail();
    }
    return value;
  }

 private:
  [[noreturn]] void Fail() const {
    throw THarnessError("The asynchronous answer is not valid JSON: " + std::string(FText));
  }
  void Blanks() {
    while (FAt < FText.size() && std::string_view(" \t\r\n").find(FText[FAt]) != FText.npos) {
      ++FAt;
    }
  }
  bool Take(char c) {
    Blanks();
    if (FAt < FText.size() && FText[FAt] == c) {
      ++FAt;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) {
      Fail();
    }
  }

  TJson Value() {
    Blanks();
    TJson value;
    if (Take('{')) {
      value.Type = TJson::Kind::Object;
      while (!Take('}')) {
        if (!value.Members.empty()) {
          Expect(',');
        }
        std::string name = StringBody();
        Expect(':');
        value.Members[name] = Value();
      }
    } else if (Take('[')) {
      value.Type = TJson::Kind::Array;
      while (!Take(']')) {
        if (!value.Items.empty()) {
          Expect(',');
        }
        value.Items.push_back(Value());
      }
    } else if (FAt < FText.size() && FText[FAt] == '"') {
      value.Type = TJson::Kind::String;
      value.String = StringBody();
    } else {
      Literal(value);
    }
    return value;
  }

  void Literal(TJson& value) {
    for (const auto& [word, kind, flag] : {std::tuple{"true", TJson::Kind::Boolean, true},
                                           std::tuple{"false", TJson::Kind::Boolean, false},
                                           std::tuple{"null", TJson::Kind::Null, false}}) {
      const std::string_view text(word);
      if (FText.substr(FAt, text.size()) == text) {
        FAt += text.size();
        value.Type = kind;
        value.Boolean = flag;
        return;
      }
    }
    const size_t start = FAt;
    while (FAt < FText.size() &&
           std::string_view("-+.eE0123456789").find(FText[FAt]) != FText.npos) {
      ++FAt;
    }
    if (FAt == start) {
      Fail();
    }
    value.Type = TJson::Kind::Number;
    value.Number = std::stod(std::string(FText.substr(start, FAt - start)));
  }

  std::string StringBody() {
    Expect('"');
    std::string out;
    while (FAt < FText.size() && FText[FAt] != '"') {
      char c = FText[FAt++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (FAt >= FText.size()) {
        Fail();
      }
      c = FText[FAt++];
      if (c == 'u') {
        if (FAt + 4 > FText.size()) {
          Fail();
        }
        const unsigned code =
            static_cast<unsigned>(std::stoul(std::string(FText.substr(FAt, 4)), nullptr, 16));
        FAt += 4;
        AppendUtf8(out, code);
      } else {
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
      }
    }
    Expect('"');
    return out;
  }

  std::string_view FText;
  size_t FAt = 0;
};

// The markup the script makes of a list answer (`part`: "html", and "rows" when the answer names
// the rows) for the tree list `id` the page holds: the list element of "html" with the named rows
// in it, those given by number taken from the page as they are.
std::string ListMarkup(const TPageModel& page, const std::string& id, const TJson& part) {
  const std::string& shell = part.Member("html")->String;
  const TJson* rows = part.Member("rows");
  if (rows == nullptr) {
    return shell;
  }
  const size_t end = shell.rfind("</");
  std::string markup = shell.substr(0, end);
  for (const TJson& row : rows->Items) {
    if (row.Type != TJson::Kind::Number) {
      markup += row.String;
      continue;
    }
    const auto item = static_cast<int>(row.Number);
    const std::string held = page.TreeRowHtml(id, item);
    if (held.empty()) {
      throw THarnessError("The answer keeps row " + std::to_string(item) + " of " + id +
                          ", which the page does not hold");
    }
    markup += held;
  }
  return markup + shell.substr(end);
}

}  // namespace

std::string Gunzip(std::string_view data) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    throw THarnessError("zlib cannot start");
  }
  const std::unique_ptr<z_stream, int (*)(z_streamp)> end(&stream, inflateEnd);
  std::string out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    char chunk[16384];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  }
  if (status != Z_STREAM_END || stream.avail_in != 0) {
    throw THarnessError("The answer is not one whole gzip member");
  }
  return out;
}

TScopedModule::TScopedModule(std::string name, std::vector<const rtl::TResourceTable*> tables)
    : FModule(std::move(name), std::move(tables)) {
  rtl::RegisterModule(FModule);
}

TScopedModule::~TScopedModule() {
  rtl::UnregisterModule(FModule);
}

TTestSession::TTestSession(WebApplication& application) : FApplication(application) {}

const Response& TTestSession::Send(Request request) {
  if (!FCookie.empty()) {
    request.Cookies[FApplication.GetCookieName()] = FCookie;
  }
  if (request.ClientAddress.empty()) {
    request.ClientAddress = FClientAddress;
  }
  if (request.Header("Accept-Encoding").empty()) {
    request.Headers.emplace_back("Accept-Encoding", "gzip, deflate, br");
  }
  const auto start = std::chrono::steady_clock::now();
  FResponse = FApplication.Handle(request);
  CollectBody(FResponse);  // a download written as it is sent, here whole
  FServerWork.Time += std::chrono::steady_clock::now() - start;
  ++FServerWork.Requests;
  FServerWork.BytesSent += FResponse.Body.size();
  if (FResponse.Header("Content-Encoding") == "gzip") {
    FResponse.Body = Gunzip(FResponse.Body);
  }
  FServerWork.BytesPlain += FResponse.Body.size();
  const std::string_view cookie = FResponse.Header("Set-Cookie");
  const std::string prefix = FApplication.GetCookieName() + "=";
  if (cookie.substr(0, prefix.size()) == prefix) {
    const std::string_view rest = cookie.substr(prefix.size());
    FCookie = std::string(rest.substr(0, rest.find(';')));
  }
  return FResponse;
}

const Response& TTestSession::Open() {
  Send(MakeRequest("GET", "/"));
  if (FResponse.Status != 200) {
    throw THarnessError("The page answered " + std::to_string(FResponse.Status) + ": " +
                        FResponse.Body);
  }
  FPage.Load(FResponse.Body);
  return FResponse;
}

const Response& TTestSession::Post(const TFormFields& fields, bool async) {
  Request request = MakeRequest("POST", async ? "/async" : "/event");
  request.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.Body = EncodeFormUrlEncoded(fields);
  FAnswer = Send(std::move(request));
  ApplyAnswer(FAnswer);
  return FAnswer;
}

const Response& TTestSession::PostWithoutScript(const TFormFields& fields) {
  Request request = MakeRequest("POST", "/");
  request.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.Body = EncodeFormUrlEncoded(fields);
  FAnswer = Send(std::move(request));
  if (TakeDownload(FAnswer)) {
    return FAnswer;
  }
  if (FAnswer.Status != 303 || FAnswer.Header("Location") != "/") {
    throw THarnessError("A post of the page answered " + std::to_string(FAnswer.Status) +
                        " instead of a redirect to the page");
  }
  Open();  // the browser follows the redirect
  return FAnswer;
}

void TTestSession::SetField(TFormFields& fields, const std::string& name,
                            const std::string& value) {
  for (auto& [key, existing] : fields) {
    if (key == name) {
      existing = value;
      return;
    }
  }
  fields.emplace_back(name, value);
}

void TTestSession::RemoveField(TFormFields& fields, const std::string& name) {
  std::erase_if(fields, [&](const auto& field) { return field.first == name; });
}

std::string TTestSession::FieldOf(const TFormFields& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (key == name) {
      return value;
    }
  }
  return {};
}

std::string TTestSession::RenderedAfresh() {
  Request request = MakeRequest("GET", "/");
  request.Cookies[FApplication.GetCookieName()] = FCookie;
  Response response = FApplication.Handle(request);
  return response.Header("Content-Encoding") == "gzip" ? Gunzip(response.Body) : response.Body;
}

std::string TTestSession::Comparable(std::string_view html) {
  TPageModel page;
  page.Load(std::string(html));
  page.ReplaceElement("IW_Error", "<div id=\"IW_Error\"></div>");
  std::string out = page.Html();
  // Where a page loaded afresh puts the focus is no part of its state.
  for (size_t at = out.find(" autofocus"); at != std::string::npos; at = out.find(" autofocus")) {
    out.erase(at, std::string_view(" autofocus").size());
  }
  for (const char* field : {"IW_Seq", "IW_Token"}) {
    const std::string start = std::string("name=\"") + field + "\" value=\"";
    const size_t at = out.find(start);
    if (at != std::string::npos) {
      const size_t value = at + start.size();
      out.erase(value, out.find('"', value) - value);
    }
  }
  return out;
}

std::string TTestSession::ErrorMessage() const {
  return FPage.ElementText("IW_Error");
}

bool TTestSession::IsShown(const std::string& id) const {
  const THtmlTag* tag = FPage.FindById(id);
  return tag != nullptr && !tag->Has("hidden");
}

bool TTestSession::IsEnabled(const std::string& id) const {
  const THtmlTag* tag = FPage.FindById(id);
  return tag != nullptr && !tag->Has("hidden") && !tag->Has("disabled") &&
         tag->Get("aria-disabled") != "true";
}

std::string TTestSession::FieldValue(const std::string& name) const {
  for (const auto& [field, value] : FPage.Fields()) {
    if (field == name) {
      return value;
    }
  }
  return {};
}

Session& TTestSession::GetSession() const {
  auto session = FApplication.FindSession(FCookie);
  if (session == nullptr) {
    throw THarnessError("The browser has no live session; call Open first");
  }
  return *session;  // the application keeps it alive while it is live
}

TIWAppForm& TTestSession::ActiveForm() const {
  TIWAppForm* form = GetSession().GetActiveForm();
  if (form == nullptr) {
    throw THarnessError("The session shows no form");
  }
  return *form;
}

const THtmlTag& TTestSession::RequireTag(const std::string& id, const char* what) const {
  const THtmlTag* tag = FPage.FindById(id);
  if (tag == nullptr) {
    throw THarnessError(std::string("There is no ") + what + " " + id + " on the page");
  }
  return *tag;
}

void TTestSession::RequireUsable(const THtmlTag& tag, const std::string& id) const {
  if (tag.Has("hidden")) {
    throw THarnessError(id + " is hidden on the page");
  }
  if (tag.Has("disabled") || tag.Get("aria-disabled") == "true") {
    throw THarnessError(id + " is disabled on the page");
  }
}

void TTestSession::PostEvent(const std::string& control, const std::string& item) {
  TFormFields fields = FPage.Fields();
  SetField(fields, "IW_Event", control);
  SetField(fields, "IW_Item", item);
  Post(fields);
}

void TTestSession::Click(const std::string& button) {
  const THtmlTag& tag = RequireTag(button, "button");
  if (tag.Name != "button") {
    throw THarnessError(button + " is not a button");
  }
  RequireUsable(tag, button);
  PressSubmit(tag);
}

void TTestSession::PressSubmit(const THtmlTag& button) {
  if (button.Has("data-confirm")) {
    FConfirmations.push_back(button.Get("data-confirm"));
    if (!FAcceptConfirmations) {
      return;  // a declined confirmation submits nothing
    }
  }
  TFormFields fields = FPage.Fields();
  if (button.Has("name")) {
    fields.emplace_back(button.Get("name"), button.Get("value"));  // the submitter's own pair
  }
  Post(fields);
}

void TTestSession::PressEnter(const std::string& edit) {
  const THtmlTag& tag = RequireTag(edit, "edit");
  RequireUsable(tag, edit);
  const std::string type = tag.Get("type");
  if (tag.Name != "input" || (type != "text" && type != "password")) {
    throw THarnessError(edit + " is not a text box");
  }
  for (const THtmlTag& button : FPage.Tags()) {
    if (button.Name == "button" && button.Get("type") == "submit") {
      if (!button.Has("disabled")) {
        PressSubmit(button);
      }
      return;
    }
  }
}

bool TTestSession::HoldsTreeItem(const std::string& tree, int index) const {
  const int id = Control<TIWTreeView>(tree).GetItem(index)->GetId();
  return FPage.ElementHtml(tree).find("data-i=\"" + std::to_string(id) + "\"") != std::string::npos;
}

int TTestSession::TreeItemId(const std::string& tree, int index) const {
  if (!HoldsTreeItem(tree, index)) {
    throw THarnessError("Item " + std::to_string(index) + " of " + tree + " is not on the page");
  }
  return Control<TIWTreeView>(tree).GetItem(index)->GetId();
}

int TTestSession::FetchRows(const std::string& tree, const TFormFields& extra) {
  TFormFields fields;
  for (const char* name : {"IW_FormId", "IW_Seq", "IW_Token"}) {
    fields.emplace_back(name, FieldValue(name));
  }
  fields.emplace_back("IW_Tree", tree);
  fields.emplace_back(tree, FieldValue(tree));
  fields.insert(fields.end(), extra.begin(), extra.end());
  Request request = MakeRequest("POST", "/rows");
  request.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.Body = EncodeFormUrlEncoded(fields);
  Send(std::move(request));
  if (FResponse.Status != 200) {
    Open();  // as the script does with a refused fetch
    return 0;
  }
  const TJson answer = TJsonReader(FResponse.Body).Read();
  const std::string id = answer.Member("id")->String;
  if (!FPage.ReplaceElement(id, ListMarkup(FPage, id, answer))) {
    throw THarnessError("The rows answer replaces " + id + ", which is not on the page");
  }
  const TJson* focus = answer.Member("focus");
  return focus != nullptr ? static_cast<int>(focus->Number) : 0;
}

void TTestSession::RevealTreeItem(const std::string& tree, int index) {
  const auto& view = Control<TIWTreeView>(tree);
  const TIWTreeViewItem& item = *view.GetItem(index);
  if (HoldsTreeItem(tree, index)) {
    return;
  }
  if (const TIWTreeViewItem* parent = item.GetParent()) {
    RevealTreeItem(tree, parent->GetIndex());
    const auto state = TTreeState::Parse(FieldValue(tree));
    if (state && !state->IsOpen(parent->GetId())) {
      ToggleTreeItem(tree, parent->GetIndex());
    }
  }
  if (!HoldsTreeItem(tree, index)) {
    const auto state = TTreeState::Parse(FieldValue(tree));
    const int row = state ? view.RowOf(item, *state) : -1;
    if (row < 0) {
      throw THarnessError("Item " + std::to_string(index) + " of " + tree + " does not show");
    }
    ScrollTree(tree, row * view.RowHeight());
  }
  TreeItemId(tree, index);  // raises when it is still not on the page
}

void TTestSession::ScrollTree(const std::string& tree, int pixels) {
  RequireTag(tree, "tree");
  auto state = TTreeState::Parse(FieldValue(tree));
  if (!state) {
    throw THarnessError(tree + " carries no state the script could read");
  }
  state->Scroll = pixels;
  FPage.SetField(tree, state->Text());
  FetchRows(tree, {});
}

int TTestSession::TypeAheadInTree(const std::string& tree, int from, const std::string& text) {
  RequireUsable(RequireTag(tree, "tree"), tree);
  const auto& view = Control<TIWTreeView>(tree);
  const std::string fromId = from < 0 ? std::string() : std::to_string(TreeItemId(tree, from));
  const int found = FetchRows(tree, {{"IW_Find", text}, {"IW_Item", fromId}});
  const TIWTreeViewItem* item = found > 0 ? view.FindItemById(found) : nullptr;
  return item != nullptr ? item->GetIndex() : -1;
}

void TTestSession::ClickTreeItem(const std::string& tree, int index) {
  const THtmlTag& tag = RequireTag(tree, "tree");
  RequireUsable(tag, tree);
  if (!tag.Has("data-click")) {
    throw THarnessError("The items of " + tree + " cannot be clicked");
  }
  RevealTreeItem(tree, index);
  PostEvent(tree, std::to_string(TreeItemId(tree, index)));
}

void TTestSession::Type(const std::string& edit, const std::string& text) {
  const THtmlTag& tag = RequireTag(edit, "edit");
  RequireUsable(tag, edit);
  if (tag.Name != "input" || tag.Has("readonly") || !tag.Has("name")) {
    throw THarnessError(edit + " does not take input");
  }
  FPage.SetField(tag.Get("name"), text);
  if (tag.Get("data-async") != "keyup") {
    return;
  }
  TFormFields fields = FPage.Fields();
  SetField(fields, "IW_Event", edit);
  Post(fields, true);
}

bool TTestSession::TakeDownload(const Response& response) {
  const std::string_view disposition = response.Header("Content-Disposition");
  if (disposition.substr(0, 10) != "attachment") {
    return false;
  }
  const std::string_view marker = "filename=\"";
  const size_t name = disposition.find(marker);
  if (name == std::string_view::npos) {
    throw THarnessError("An attachment without a file name: " + std::string(disposition));
  }
  const size_t begin = name + marker.size();
  FDownloads.emplace_back(disposition.substr(begin, disposition.find('"', begin) - begin),
                          response.Body);
  return true;
}

void TTestSession::ApplyAnswer(const Response& response) {
  if (TakeDownload(response)) {
    return;
  }
  const std::string_view type = response.Header("Content-Type");
  if (type.substr(0, 9) == "text/html") {
    FPage.Load(response.Body);  // a whole page: the script shows it in place of this one
    return;
  }
  if (type.substr(0, 16) != "application/json") {
    ShowError(response.Body);  // the server's own words, as the script shows them
    return;
  }
  const TJson answer = TJsonReader(response.Body).Read();
  const TJson* reload = answer.Member("reload");
  if (answer.Member("refused") != nullptr || (reload != nullptr && reload->Boolean)) {
    Open();  // as the script does
    return;
  }
  for (const TJson& part : answer.Member("parts")->Items) {
    const std::string id = part.Member("id")->String;
    if (!FPage.ReplaceElement(id, ListMarkup(FPage, id, part))) {
      throw THarnessError("The answer changes " + id + ", which is not on the page");
    }
  }
  for (const TJson& row : answer.Member("rows")->Items) {
    const std::string tree = row.Member("tree")->String;
    const auto id = static_cast<int>(row.Member("id")->Number);
    if (!FPage.ReplaceTreeRow(tree + "-rows", id, row.Member("html")->String)) {
      throw THarnessError("The answer changes row " + std::to_string(id) + " of " + tree +
                          ", which is not on the page");
    }
  }
  for (const char* name : {"seq", "token"}) {
    if (const TJson* value = answer.Member(name)) {
      FPage.SetField(name == std::string("seq") ? "IW_Seq" : "IW_Token",
                     value->Type == TJson::Kind::Number
                         ? std::to_string(static_cast<int64_t>(value->Number))
                         : value->String);
    }
  }
  ShowError(answer.Member("error")->String);
}

void TTestSession::ShowError(const std::string& message) {
  FPage.ReplaceElement("IW_Error",
                       message.empty()
                           ? "<div id=\"IW_Error\" class=\"iw-error\" role=\"alert\" hidden></div>"
                           : "<div id=\"IW_Error\" class=\"iw-error\" role=\"alert\">" +
                                 EscapeHtml(message) + "</div>");
}

void TTestSession::Choose(const std::string& radioGroup, int index) {
  const THtmlTag& group = RequireTag(radioGroup, "radio group");
  RequireUsable(group, radioGroup);
  const std::string value = std::to_string(index);
  bool found = false;
  for (const THtmlTag& tag : FPage.Tags()) {
    found = found ||
            (tag.Name == "input" && tag.Get("type") == "radio" && tag.Get("name") == radioGroup &&
             tag.Get("value") == value && !tag.Has("disabled"));
  }
  if (!found) {
    throw THarnessError(radioGroup + " has no item " + value + " to choose");
  }
  FPage.SetField(radioGroup, value);
  if (group.Has("data-submit")) {
    PostEvent(radioGroup, "");
  }
}

void TTestSession::SetChecked(const std::string& checkBox, bool checked) {
  RequireUsable(RequireTag(checkBox, "check box"), checkBox);
  for (const THtmlTag& tag : FPage.Tags()) {
    if (tag.Name == "input" && tag.Get("type") == "checkbox" && tag.Get("name") == checkBox) {
      RequireUsable(tag, checkBox);
      FPage.SetField(checkBox, checked ? std::optional<std::string>("on") : std::nullopt);
      return;
    }
  }
  throw THarnessError(checkBox + " is not a check box that takes input");
}

void TTestSession::SelectTab(const std::string& tabControl, int page) {
  const std::string chosen = tabControl + "-t" + std::to_string(page);
  RequireUsable(RequireTag(chosen, "tab"), chosen);
  // As the script does: the tabs say which is selected, and only its page shows.
  std::vector<std::pair<std::string, std::string>> tabs;
  for (const THtmlTag& tag : FPage.Tags()) {
    if (tag.Get("role") == "tab" && tag.Get("id").rfind(tabControl + "-t", 0) == 0) {
      tabs.emplace_back(tag.Get("id"), tag.Get("aria-controls"));
    }
  }
  for (const auto& [tab, panel] : tabs) {
    const bool selected = tab == chosen;
    FPage.SetAttribute(tab, "aria-selected", selected ? "true" : "false");
    FPage.SetAttribute(tab, "tabindex", selected ? "0" : "-1");
    FPage.SetAttribute(panel, "hidden", selected ? std::nullopt : std::optional<std::string>(""));
  }
  FPage.SetField(tabControl, std::to_string(page));
}

void TTestSession::ToggleTreeItem(const std::string& tree, int index) {
  const int id = TreeItemId(tree, index);
  if (!Control<TIWTreeView>(tree).GetItem(index)->HasChildren()) {
    throw THarnessError("Item " + std::to_string(index) + " of " + tree + " has no children");
  }
  auto state = TTreeState::Parse(FieldValue(tree));
  if (!state) {
    throw THarnessError(tree + " carries no state the script could read");
  }
  const auto at = std::lower_bound(state->Open.begin(), state->Open.end(), id);
  if (at != state->Open.end() && *at == id) {
    state->Open.erase(at);
  } else {
    state->Open.insert(at, id);
  }
  FPage.SetField(tree, state->Text());
  FetchRows(tree, {});
}

}  // namespace web::testing
