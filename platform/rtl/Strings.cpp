// String helpers and string lists.
#include "platform/rtl/Strings.h"

#include <algorithm>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool NeedsQuotes(const std::string& s) {
  return s.empty() || s.find_first_of(",\" \t") != std::string::npos;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
  return result;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) {
      return ca < cb ? -1 : 1;
    }
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

bool IsValidIdent(std::string_view text) {
  return !text.empty() && IsIdentStart(text[0]) &&
         std::all_of(text.begin(), text.end(), IsIdentChar);
}

// TStrings

const TClassInfo& TStrings::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TStrings, TPersistent>("TStrings");
  return info;
}

void TStrings::IndexError(int index) const {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TStrings::Add(std::string value) {
  const int index = Count();
  Insert(index, std::move(value));
  return index;
}

int TStrings::AddObject(std::string value, TObject* object) {
  const int index = Add(std::move(value));
  if (index >= 0) {
    PutObject(index, object);
  }
  return index;
}

int TStrings::IndexOf(std::string_view value) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Get(i), value)) {
      return i;
    }
  }
  return -1;
}

std::string TStrings::GetText() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += Get(i);
    text += '\n';
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    Add(std::string(line));
    start = end + 1;
  }
}

std::string TStrings::GetCommaText() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) {
      text += ',';
    }
    const std::string& s = Get(i);
    if (!NeedsQuotes(s)) {
      text += s;
      continue;
    }
    text += '"';
    for (char c : s) {
      text += c;
      if (c == '"') {
        text += '"';
      }
    }
    text += '"';
  }
  return text;
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> result;
  result.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    result.push_back(Get(i));
  }
  return result;
}

void TStrings::Assign(const TPersistent* source) {
  const auto* strings = dynamic_cast<const TStrings*>(source);
  if (strings == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (strings == this) {
    return;
  }
  Clear();
  for (int i = 0; i < strings->Count(); ++i) {
    AddObject(strings->Get(i), strings->GetObject(i));
  }
}

// TStringList

const TClassInfo& TStringList::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TStringList, TStrings>("TStringList");
  return info;
}

TStringList::TStringList(std::initializer_list<std::string> items) {
  for (const std::string& item : items) {
    Add(item);
  }
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    IndexError(index);
  }
}

const std::string& TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[static_cast<size_t>(index)].first;
}

void TStringList::Put(int index, std::string value) {
  if (FSorted) {
    throw EListError("Operation not allowed on sorted list");
  }
  CheckIndex(index);
  FItems[static_cast<size_t>(index)].first = std::move(value);
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FItems[static_cast<size_t>(index)].second;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  FItems[static_cast<size_t>(index)].second = object;
}

void TStringList::Insert(int index, std::string value) {
  if (FSorted) {
    throw EListError("Operation not allowed on sorted list");
  }
  if (index < 0 || index > Count()) {
    IndexError(index);
  }
  FItems.insert(FItems.begin() + index, {std::move(value), nullptr});
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

std::pair<int, bool> TStringList::FindSorted(std::string_view value) const {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), value, [](const auto& item, auto v) {
    return CompareText(item.first, v) < 0;
  });
  const bool found = it != FItems.end() && CompareText(it->first, value) == 0;
  return {static_cast<int>(it - FItems.begin()), found};
}

int TStringList::Add(std::string value) {
  if (!FSorted) {
    return TStrings::Add(std::move(value));
  }
  auto [index, found] = FindSorted(value);
  if (found) {
    if (FDuplicates == TDuplicates::dupIgnore) {
      return index;
    }
    if (FDuplicates == TDuplicates::dupError) {
      throw EListError("String list does not allow duplicates");
    }
    // Duplicates go after the equal strings already there, keeping insertion order among them.
    while (index < Count() && CompareText(FItems[static_cast<size_t>(index)].first, value) == 0) {
      ++index;
    }
  }
  FItems.insert(FItems.begin() + index, {std::move(value), nullptr});
  return index;
}

int TStringList::IndexOf(std::string_view value) const {
  if (!FSorted) {
    return TStrings::IndexOf(value);
  }
  auto [index, found] = FindSorted(value);
  return found ? index : -1;
}

void TStringList::SetSorted(bool value) {
  if (value && !FSorted) {
    Sort();
  }
  FSorted = value;
}

void TStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
}

}  // namespace rtl
