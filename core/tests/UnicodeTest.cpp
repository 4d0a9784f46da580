// UTF-8 decoding with every kind of malformed sequence, and simple case folding across scripts.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/CaseFoldingTable.h"
#include "core/Unicode.h"

namespace core {
namespace {

struct DecodeCase {
  const char* name;
  std::string text;
  std::optional<size_t> codePoints;  // nullopt: not valid UTF-8
};

TEST(Utf8, CountsWellFormedTextAndRefusesEveryMalformedSequence) {
  const DecodeCase cases[] = {
      {"empty", "", 0},
      {"ASCII", "alice", 5},
      {"two bytes", "Jos\xC3\xA9", 4},
      {"three bytes", "\xE6\x9D\xB1\xE4\xBA\xAC", 2},
      {"four bytes", "\xF0\x9F\x94\x91 key", 5},
      {"highest code point", "\xF4\x8F\xBF\xBF", 1},
      {"NUL is a code point", std::string("a\0b", 3), 3},
      {"stray continuation byte", "a\x80", std::nullopt},
      {"lead byte at the end", "abc\xC3", std::nullopt},
      {"missing continuation",
       "\xE6\x9D"
       "x",
       std::nullopt},
      {"overlong slash", "\xC0\xAF", std::nullopt},
      {"overlong in three bytes", "\xE0\x80\xAF", std::nullopt},
      {"overlong in four bytes", "\xF0\x82\x82\xAC", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"five-byte form", "\xF8\x88\x80\x80\x80", std::nullopt},
      {"Latin-1 text", "Jos\xE9", std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountCodePoints(c.text), c.codePoints);
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (const char32_t code : {U'\0', U'a', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFD',
                              U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    std::string text;
    AppendUtf8(text, code);
    size_t pos = 0;
    EXPECT_EQ(DecodeCodePoint(text, pos), code);
    EXPECT_EQ(pos, text.size());
  }
}

TEST(CaseFolding, FoldsNamesThatDifferOnlyInCaseToOneText) {
  const std::pair<const char*, const char*> cases[] = {
      {"ALICE", "alice"},
      {"Ren\xC3\xA9", "ren\xC3\xA9"},    // René
      {"\xC3\x84RGER", "\xC3\xA4rger"},  // Ärger
      {"STRA\xC3\x9F"
       "E",
       "stra\xC3\x9F"
       "e"},  // Straße: ß stays, simple folding
      {"\xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3",   // ΣΊΣΥΦΟΣ
       "\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x83"},  // σίσυφοσ
      {"\xCF\x82", "\xCF\x83"},                                      // final sigma
      {"\xD0\x96\xD0\xA3\xD0\x9A", "\xD0\xB6\xD1\x83\xD0\xBA"},      // ЖУК
      {"\xD4\xB1", "\xD5\xA1"},                                      // Armenian Ա
      {"\xE2\x84\xAA", "k"},                                         // Kelvin sign
      {"\xE1\x8F\xB8", "\xE1\x8F\xB0"},                              // Cherokee folds to capitals
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                      // Deseret
      {"\xC4\xB0", "\xC4\xB0"},                                  // İ folds only in full or Turkic
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},  // no case
      {"AB\xFF"
       "C\xC3",
       "ab\xFF"
       "c\xC3"},  // bytes that are not UTF-8 stay
  };
  for (const auto& [text, folded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FoldCase(text), folded);
  }
}

TEST(CaseFolding, TheTableIsOrderedAndFoldingTwiceChangesNothing) {
  ASSERT_GT(kCaseFoldingCount, 1000u);
  const TCaseFolding* end = kCaseFolding + kCaseFoldingCount;
  EXPECT_EQ(std::adjacent_find(
                kCaseFolding, end,
                [](const TCaseFolding& a, const TCaseFolding& b) { return a.From >= b.From; }),
            end)
      << "binary search needs strictly ascending code points";
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    const char32_t folded = FoldCodePoint(code);
    if (FoldCodePoint(folded) != folded) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(code);
      break;
    }
  }
}

}  // namespace
}  // namespace core
