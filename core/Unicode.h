// Text as Unicode sees it: UTF-8 read and written one code point at a time, and simple case
// folding, which maps every code point to one code point so that texts differing only in case
// (ALICE, Alice, alice; ΣΊΣΥΦΟΣ, σίσυφος) fold to one text. The folding table is generated at
// build time from the Unicode data the system installs (CaseFolding.txt, its common and simple
// mappings).
#pragma once
#pragma GCC visibility push(default)

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The code point whose encoding starts at `text[pos]`, moving `pos` past it; nullopt, with `pos`
// unchanged, when the bytes there are not a well-formed sequence (a stray or missing continuation
// byte, an overlong form, a surrogate, a value above U+10FFFF) or `pos` is at the end.
std::optional<char32_t> DecodeCodePoint(std::string_view text, size_t& pos);

// Appends the UTF-8 encoding of `code`, a code point that is not a surrogate.
void AppendUtf8(std::string& out, char32_t code);

// The number of code points of `text`; nullopt when it is not valid UTF-8.
std::optional<size_t> CountCodePoints(std::string_view text);

// The simple case folding of one code point; itself when it has none.
char32_t FoldCodePoint(char32_t code);

// `text` with each code point folded; bytes that are not valid UTF-8 stay as they are.
std::string FoldCase(std::string_view text);

}  // namespace core

#pragma GCC visibility pop
