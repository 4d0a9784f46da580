// Name rules over the code points of a name, in the order a person would fix them.
#include "core/NameRules.h"

#include <vector>

#include "core/Unicode.h"

namespace core {
namespace {

// C0 and C1 controls, and DEL between them.
bool IsControl(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// The marks and embeddings, overrides and isolates of the bidirectional algorithm: they make a
// name read in another order than it is stored.
bool IsDirectionControl(char32_t c) {
  return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The characters of Unicode's White_Space property.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::optional<std::vector<char32_t>> Decode(std::string_view text) {
  std::vector<char32_t> codes;
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<char32_t> code = DecodeCodePoint(text, pos);
    if (!code) {
      return std::nullopt;
    }
    codes.push_back(*code);
  }
  return codes;
}

bool Contains(const std::vector<char32_t>& codes, bool (*matches)(char32_t)) {
  for (char32_t c : codes) {
    if (matches(c)) {
      return true;
    }
  }
  return false;
}

std::string Sentence(std::string_view label, std::string_view rest) {
  return std::string(label) + " " + std::string(rest);
}

std::string TooLong(std::string_view label, size_t limit) {
  return Sentence(label, "must be at most " + std::to_string(limit) + " characters long.");
}

}  // namespace

std::optional<std::string> NameProblem(std::string_view label, std::string_view name) {
  if (name.empty()) {
    return Sentence(label, "must not be empty.");
  }
  const std::optional<std::vector<char32_t>> codes = Decode(name);
  if (!codes) {
    return Sentence(label, "must be valid UTF-8 text.");
  }
  if (Contains(*codes, IsControl)) {
    return Sentence(label, "must not contain control characters.");
  }
  if (Contains(*codes, IsDirectionControl)) {
    return Sentence(label, "must not contain characters that change the direction of text.");
  }
  if (IsWhiteSpace(codes->front()) || IsWhiteSpace(codes->back())) {
    return Sentence(label, "must not start or end with a space.");
  }
  if (codes->size() > kMaxNameLength) {
    return TooLong(label, kMaxNameLength);
  }
  return std::nullopt;
}

std::optional<std::string> TextProblem(std::string_view label, std::string_view text) {
  const std::optional<size_t> length = CountCodePoints(text);
  if (!length) {
    return Sentence(label, "must be valid UTF-8 text.");
  }
  if (*length > kMaxTextLength) {
    return TooLong(label, kMaxTextLength);
  }
  return std::nullopt;
}

}  // namespace core
