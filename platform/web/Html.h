// Text helpers of the renderer: HTML escaping for text and attribute values, JSON string literals
// for asynchronous answers, and CSS colours. Everything a page shows goes through AppendEscaped
// unless a control's contract says the text is markup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

// Appends `text` with & < > " and ' replaced by character references; safe in element content and
// in double-quoted attribute values.
void AppendEscaped(std::string& out, std::string_view text);
std::string EscapeHtml(std::string_view text);

// Appends `text` as a JSON string literal, quotes included. Control characters, the quote, the
// backslash and '<' (so that a literal never closes a script element) are escaped.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the UTF-8 encoding of a code point of the Basic Multilingual Plane (below 0x10000).
void AppendUtf8(std::string& out, uint32_t code);

// Appends a decimal number without allocating.
void AppendNumber(std::string& out, int64_t value);

}  // namespace web
