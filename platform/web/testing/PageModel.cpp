// A small reader of the framework's HTML, enough to act as a browser in tests.
#include "platform/web/testing/PageModel.h"

#include <cctype>

#include "platform/web/Html.h"

namespace web::testing {
namespace {

bool IsVoid(const std::string& name) {
  return name == "input" || name == "img" || name == "br" || name == "meta" || name == "link";
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':';
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Reads the tag that starts at html[at] == '<'; false for anything but a start tag.
bool ReadTag(std::string_view html, size_t at, THtmlTag& tag) {
  size_t i = at + 1;
  if (i >= html.size() || std::isalpha(static_cast<unsigned char>(html[i])) == 0) {
    return false;
  }
  const size_t nameStart = i;
  while (i < html.size() && IsNameChar(html[i])) {
    ++i;
  }
  tag.Name = Lower(html.substr(nameStart, i - nameStart));
  tag.Begin = at;
  while (i < html.size() && html[i] != '>') {
    if (!IsNameChar(html[i])) {
      ++i;
      continue;
    }
    const size_t attrStart = i;
    while (i < html.size() && IsNameChar(html[i])) {
      ++i;
    }
    const std::string attribute = Lower(html.substr(attrStart, i - attrStart));
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      if (i < html.size() && html[i] == '"') {
        const size_t close = html.find('"', i + 1);
        value = DecodeEntities(html.substr(i + 1, close - i - 1));
        i = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        const size_t valueStart = i;
        while (i < html.size() && html[i] != ' ' && html[i] != '>') {
          ++i;
        }
        value = DecodeEntities(html.substr(valueStart, i - valueStart));
      }
    }
    tag.Attributes.emplace(attribute, std::move(value));
  }
  tag.End = i < html.size() ? i + 1 : html.size();
  return true;
}

// Where attribute `name` lies in the text of a start tag, its leading blank included; nullopt
// when the tag has none.
std::optional<std::pair<size_t, size_t>> FindAttribute(std::string_view tag,
                                                       std::string_view name) {
  for (size_t at = tag.find(' '); at != std::string_view::npos; at = tag.find(' ', at + 1)) {
    const size_t end = at + 1 + name.size();
    if (tag.substr(at + 1, name.size()) != name || end >= tag.size()) {
      continue;
    }
    if (tag[end] == '=' && end + 1 < tag.size() && tag[end + 1] == '"') {
      return std::pair{at, tag.find('"', end + 2) + 1};
    }
    if (tag[end] == ' ' || tag[end] == '>') {
      return std::pair{at, end};
    }
  }
  return std::nullopt;
}

// The text of a start tag with attribute `name` set to `value` (bare when `bare`) or, for
// nullopt, removed: changed where it stands, else added after `after` when the tag has that,
// else at the end, in the order the renderer writes attributes.
std::string WithAttribute(std::string tag, std::string_view name,
                          const std::optional<std::string>& value, bool bare,
                          std::string_view after = {}) {
  std::string written;
  if (value) {
    written = ' ' + std::string(name);
    if (!bare) {
      written += "=\"";
      AppendEscaped(written, *value);
      written += '"';
    }
  }
  if (const auto place = FindAttribute(tag, name)) {
    return tag.replace(place->first, place->second - place->first, written);
  }
  const auto anchor = after.empty() ? std::nullopt : FindAttribute(tag, after);
  const size_t at = anchor ? anchor->second : tag.size() - 1;
  return tag.insert(at, written);
}

}  // namespace

std::string THtmlTag::Get(const std::string& attribute) const {
  const auto it = Attributes.find(attribute);
  return it == Attributes.end() ? std::string() : it->second;
}

std::string DecodeEntities(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size() - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) {
      out += text[i];
    }
  }
  return out;
}

std::vector<THtmlTag> ScanTags(std::string_view html) {
  std::vector<THtmlTag> tags;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    THtmlTag tag;
    if (ReadTag(html, at, tag)) {
      at = tag.End - 1;
      tags.push_back(std::move(tag));
    }
  }
  return tags;
}

void TPageModel::Load(std::string html) {
  FHtml = std::move(html);
  FTags = ScanTags(FHtml);
  FChanged.clear();
}

const THtmlTag* TPageModel::FindById(std::string_view id) const {
  for (const THtmlTag& tag : FTags) {
    const auto it = tag.Attributes.find("id");
    if (it != tag.Attributes.end() && it->second == id) {
      return &tag;
    }
  }
  return nullptr;
}

size_t TPageModel::ElementEnd(const THtmlTag& tag) const {
  if (IsVoid(tag.Name)) {
    return tag.End;
  }
  const std::string open = "<" + tag.Name;
  const std::string close = "</" + tag.Name + ">";
  int depth = 1;
  size_t at = tag.End;
  while (depth > 0) {
    const size_t nextOpen = FHtml.find(open, at);
    const size_t nextClose = FHtml.find(close, at);
    if (nextClose == std::string::npos) {
      return FHtml.size();
    }
    const bool opens = nextOpen < nextClose && nextOpen + open.size() < FHtml.size() &&
                       !IsNameChar(FHtml[nextOpen + open.size()]);
    if (nextOpen < nextClose && !opens) {
      at = nextOpen + open.size();
      continue;
    }
    depth += opens ? 1 : -1;
    at = opens ? nextOpen + open.size() : nextClose + close.size();
  }
  return at;
}

std::string TPageModel::ElementHtml(std::string_view id) const {
  const THtmlTag* tag = FindById(id);
  return tag == nullptr ? std::string() : FHtml.substr(tag->Begin, ElementEnd(*tag) - tag->Begin);
}

std::string TPageModel::ElementText(std::string_view id) const {
  const std::string html = ElementHtml(id);
  std::string text;
  bool inTag = false;
  for (const char c : html) {
    if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
    } else if (!inTag) {
      text += c;
    }
  }
  return DecodeEntities(text);
}

bool TPageModel::ReplaceElement(std::string_view id, std::string_view html) {
  const THtmlTag* tag = FindById(id);
  if (tag == nullptr) {
    return false;
  }
  const size_t begin = tag->Begin;
  const size_t end = ElementEnd(*tag);
  // The browser forgets what the user changed inside the replaced element.
  for (const THtmlTag& inner : ScanTags(std::string_view(FHtml).substr(begin, end - begin))) {
    FChanged.erase(inner.Get("name"));
  }
  FHtml.replace(begin, end - begin, html);
  FTags = ScanTags(FHtml);
  return true;
}

const THtmlTag* TPageModel::FindTreeRow(std::string_view listId, int item) const {
  const THtmlTag* list = FindById(listId);
  if (list == nullptr) {
    return nullptr;
  }
  const size_t end = ElementEnd(*list);
  const std::string id = std::to_string(item);
  for (const THtmlTag& tag : FTags) {
    if (tag.Begin > list->Begin && tag.Begin < end && tag.Name == "li" && tag.Get("data-i") == id) {
      return &tag;
    }
  }
  return nullptr;
}

std::string TPageModel::TreeRowHtml(std::string_view listId, int item) const {
  const THtmlTag* row = FindTreeRow(listId, item);
  return row == nullptr ? std::string() : FHtml.substr(row->Begin, ElementEnd(*row) - row->Begin);
}

bool TPageModel::ReplaceTreeRow(std::string_view listId, int item, std::string_view html) {
  const THtmlTag* row = FindTreeRow(listId, item);
  if (row == nullptr) {
    return false;
  }
  const size_t begin = row->Begin;
  FHtml.replace(begin, ElementEnd(*row) - begin, html);
  FTags = ScanTags(FHtml);
  return true;
}

bool TPageModel::SetAttribute(std::string_view id, const std::string& name,
                              const std::optional<std::string>& value) {
  const THtmlTag* tag = FindById(id);
  if (tag == nullptr) {
    return false;
  }
  const size_t begin = tag->Begin;
  const size_t length = tag->End - tag->Begin;
  FHtml.replace(begin, length,
                WithAttribute(FHtml.substr(begin, length), name, value, value && value->empty()));
  FTags = ScanTags(FHtml);
  return true;
}

std::string TPageModel::CurrentHtml() const {
  std::string html;
  size_t at = 0;
  for (const THtmlTag& tag : FTags) {
    const auto change = FChanged.find(tag.Get("name"));
    if (tag.Name != "input" || change == FChanged.end()) {
      continue;
    }
    std::string text = FHtml.substr(tag.Begin, tag.End - tag.Begin);
    const std::string type = tag.Get("type");
    if (type == "radio" || type == "checkbox") {
      const bool checked =
          change->second.has_value() && (type == "checkbox" || *change->second == tag.Get("value"));
      text = WithAttribute(text, "checked", checked ? std::optional<std::string>("") : std::nullopt,
                           true, "value");
    } else {
      text = WithAttribute(text, "value", change->second.value_or(""), false);
    }
    html.append(FHtml, at, tag.Begin - at);
    html += text;
    at = tag.End;
  }
  html.append(FHtml, at);
  return html;
}

TFormFields TPageModel::Fields() const {
  TFormFields fields;
  for (const THtmlTag& tag : FTags) {
    const std::string name = tag.Get("name");
    if (tag.Name != "input" || name.empty() || tag.Has("disabled")) {
      continue;
    }
    const std::string type = tag.Get("type");
    const auto changed = FChanged.find(name);
    const bool isChanged = changed != FChanged.end();
    if (type == "radio" || type == "checkbox") {
      const std::string value = tag.Has("value") ? tag.Get("value") : "on";
      const bool checked = !isChanged ? tag.Has("checked")
                                      : changed->second.has_value() &&
                                            (type == "checkbox" || *changed->second == value);
      if (checked) {
        fields.emplace_back(name, value);
      }
    } else if (isChanged) {
      fields.emplace_back(name, changed->second.value_or(""));
    } else {
      fields.emplace_back(name, tag.Get("value"));
    }
  }
  return fields;
}

void TPageModel::SetField(const std::string& name, std::optional<std::string> value) {
  FChanged[name] = std::move(value);
}

}  // namespace web::testing
