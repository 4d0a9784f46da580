// The access log line: what it shows and what it never shows.
#include "platform/web/server/AccessLog.h"

#include <gtest/gtest.h>

namespace web {
namespace {

struct LineCase {
  const char* Name;
  AccessRecord Record;
  const char* Expected;
};

class AccessLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(AccessLineTest, Formats) {
  EXPECT_EQ(FormatAccessLine(GetParam().Record), GetParam().Expected);
}

using std::chrono::microseconds;

INSTANTIATE_TEST_SUITE_P(
    Lines, AccessLineTest,
    ::testing::Values(LineCase{"Page",
                               {"127.0.0.1", "GET", "/", 200, 1834, microseconds(1250),
                                "3f9a1c02aa55bb66cc77dd88ee99ff0011223344"},
                               "127.0.0.1 GET / 200 1834 1.2ms 3f9a1c02"},
                      LineCase{"QueryDropped",
                               {"127.0.0.1", "GET", "/files/user.gif?password=hunter2&IW_Token=abc",
                                304, 0, microseconds(90), ""},
                               "127.0.0.1 GET /files/user.gif 304 0 0.1ms -"},
                      LineCase{"Unreadable",
                               {"10.0.0.7", "", "", 400, 26, microseconds(20), ""},
                               "10.0.0.7 - - 400 26 0.0ms -"},
                      LineCase{"ForgedLineBreak",
                               {"::1", "GET", "/a\r\n127.0.0.1 GET /admin 200", 404, 10,
                                microseconds(0), ""},
                               "::1 GET /a%0D%0A127.0.0.1%20GET%20/admin%20200 404 10 0.0ms -"},
                      LineCase{"NonAscii",
                               {"::1", "GET", "/\xC3\xA9%41", 404, 10, microseconds(0), "ab"},
                               "::1 GET /%C3%A9%2541 404 10 0.0ms ab"},
                      LineCase{"ShortSessionShownWhole",
                               {"::1", "POST", "/async", 409, 22, microseconds(2500), "0123456"},
                               "::1 POST /async 409 22 2.5ms 0123456"}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace web
