// The name rules, one bad name per row with the sentence it gets, and the names they let through.
#include <gtest/gtest.h>

#include "core/NameRules.h"

namespace core {
namespace {

struct BadName {
  const char* title;
  std::string name;
  const char* sentence;
};

TEST(NameRules, EachBadNameGetsTheSentenceOfItsRule) {
  const BadName cases[] = {
      {"empty", "", "User name must not be empty."},
      {"a space before", " alice", "User name must not start or end with a space."},
      {"a space after", "alice ", "User name must not start or end with a space."},
      {"only spaces", "   ", "User name must not start or end with a space."},
      {"a no-break space after", "alice\xC2\xA0", "User name must not start or end with a space."},
      {"an ideographic space before",
       "\xE3\x80\x80"
       "alice",
       "User name must not start or end with a space."},
      {"a tab", "al\tice", "User name must not contain control characters."},
      {"a NUL byte", std::string("al\0ice", 6), "User name must not contain control characters."},
      {"a line break", "alice\n", "User name must not contain control characters."},
      {"DEL", "alice\x7F", "User name must not contain control characters."},
      {"a C1 control", "alice\xC2\x85", "User name must not contain control characters."},
      {"a right-to-left override", "alice\xE2\x80\xAEgpj.exe",
       "User name must not contain characters that change the direction of text."},
      {"a left-to-right mark",
       "\xE2\x80\x8E"
       "alice",
       "User name must not contain characters that change the direction of text."},
      {"a first-strong isolate",
       "ali\xE2\x81\xA8"
       "ce",
       "User name must not contain characters that change the direction of text."},
      {"invalid UTF-8", "Jos\xE9", "User name must be valid UTF-8 text."},
      {"an overlong form", "alice\xC0\xAF", "User name must be valid UTF-8 text."},
      {"151 letters", std::string(151, 'a'), "User name must be at most 150 characters long."},
      {"a megabyte", std::string(1 << 20, 'a'), "User name must be at most 150 characters long."},
  };
  for (const BadName& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(NameProblem("User name", c.name), c.sentence);
  }
}

TEST(NameRules, NamesPeopleUseAreAccepted) {
  std::string longest;
  for (int i = 0; i < 150; ++i) {
    longest += "\xC3\xA9";  // 150 code points in 300 bytes
  }
  for (const std::string& name :
       {std::string("alice"),
        std::string("Jos\xC3\xA9 Garc\xC3\xAD"
                    "a"),
        std::string("\xD7\xA9\xD7\xA8\xD7\x94"),  // Hebrew, right to left by itself
        std::string("\xE6\x9D\xB1\xE4\xBA\xAC"), std::string("o'brien.admin@example"), longest}) {
    EXPECT_EQ(NameProblem("Group name", name), std::nullopt) << name;
  }
}

TEST(NameRules, DescriptiveTextsAreLimitedInLengthAndMustBeUtf8) {
  EXPECT_EQ(TextProblem("Full name", ""), std::nullopt);
  EXPECT_EQ(TextProblem("Full name", " Alice  Smith "), std::nullopt) << "spaces are text";
  std::string longest;
  for (int i = 0; i < 255; ++i) {
    longest += "\xE2\x82\xAC";  // 255 code points in 765 bytes
  }
  EXPECT_EQ(TextProblem("Description", longest), std::nullopt);
  EXPECT_EQ(TextProblem("Description", longest + "x"),
            "Description must be at most 255 characters long.");
  EXPECT_EQ(TextProblem("Full name", "Jos\xE9"), "Full name must be valid UTF-8 text.");
}

}  // namespace
}  // namespace core
