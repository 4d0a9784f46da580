// The simple case folding table, generated at build time from the Unicode data's CaseFolding.txt
// (its mappings of status C and S) by GenerateCaseFolding.cmake: one entry per code point that
// folds to another, in ascending order of the code point.
#pragma once
#pragma GCC visibility push(default)

#include <cstddef>

namespace core {

struct TCaseFolding {
  char32_t From;
  char32_t To;
};

extern const TCaseFolding kCaseFolding[];
extern const size_t kCaseFoldingCount;

}  // namespace core

#pragma GCC visibility pop
