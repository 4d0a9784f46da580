// Text helpers of the renderer: HTML escaping for text and attribute values, JSON string literals
// for asynchronous answers, and CSS colours. Everything a page shows goes through AppendEscaped
// unless a control's contract says the text is markup.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace web {

// Appends `text` with & < > " and ' replaced by character references; safe in element content and
// in double-quoted attribute values.
void AppendEscaped(std::string& out, std::string_view text);
// The character reference that stands for `c` ("&amp;"), or null when `c` stands for itself.
const char* ReferenceFor(char c);
// Whether `c` is one of the characters that AppendEscaped replaces.
constexpr bool NeedsReference(char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}
// Whether any character of `text` needs a reference. Looks at eight bytes at a time, since
// every value the renderer writes passes here.
inline bool NeedsEscaping(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  // Non-zero when some byte of `word` equals `c` (a zero byte of word ^ c...c).
  const auto has = [](uint64_t word, char c) {
    const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & kHigh;
  };
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if ((has(word, '&') | has(word, '<') | has(word, '>') | has(word, '"') | has(word, '\'')) !=
        0) {
      return true;
    }
  }
  for (; i < text.size(); ++i) {
    if (NeedsReference(text[i])) {
      return true;
    }
  }
  return false;
}
std::string EscapeHtml(std::string_view text);

// Appends `text` as a JSON string literal, quotes included. Control characters, the quote, the
// backslash and '<' (so that a literal never closes a script element) are escaped.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the UTF-8 encoding of a code point of the Basic Multilingual Plane (below 0x10000).
void AppendUtf8(std::string& out, uint32_t code);

// Appends a decimal number without allocating.
void AppendNumber(std::string& out, int64_t value);

}  // namespace web

#pragma GCC visibility pop
