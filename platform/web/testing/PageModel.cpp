// A small reader of the framework's HTML, enough to act as a browser in tests.
#include "platform/web/testing/PageModel.h"

#include <cctype>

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
