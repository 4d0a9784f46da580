// The demo's command line: defaults, the repeated server options (host names, trusted proxies)
// in the order given, the access review's export, and a sentence naming each mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/demo/Options.h"

namespace demo::testing {
namespace {

struct OptionsRow {
  const char* Name;
  std::vector<const char*> Arguments;  // after the program's name
  std::string Error;                   // empty when the line is read
  std::vector<std::string> Hosts;
  std::vector<std::string> TrustedProxies;
  uint16_t Port = 8080;
  std::string ExportAccessReview{};  // the file the review is written to instead of serving
};

class CommandLine : public ::testing::TestWithParam<OptionsRow> {};

TEST_P(CommandLine, IsReadOrRefusedWithAReason) {
  std::vector<const char*> argv = {"iwsec_demo"};
  argv.insert(argv.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
  try {
    const DemoOptions options = ParseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(GetParam().Error, "");
    EXPECT_EQ(options.Hosts, GetParam().Hosts);
    EXPECT_EQ(options.TrustedProxies, GetParam().TrustedProxies);
    EXPECT_EQ(options.Port, GetParam().Port);
    EXPECT_EQ(options.ExportAccessReview, GetParam().ExportAccessReview);
    EXPECT_EQ(options.Address, "127.0.0.1");
  } catch (const DemoError& e) {
    EXPECT_EQ(e.what(), GetParam().Error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        OptionsRow{"Defaults", {}, "", {}, {}},
        OptionsRow{"RepeatedServerOptionsInTheirOrder",
                   {"--host", "demo.example.org", "--trusted-proxy", "10.0.0.1", "--port", "0",
                    "--host", "demo.example.org:8443", "--trusted-proxy", "2001:db8::1"},
                   "",
                   {"demo.example.org", "demo.example.org:8443"},
                   {"10.0.0.1", "2001:db8::1"},
                   0},
        OptionsRow{"AHostWithoutAName", {"--host"}, "The option --host needs a value", {}, {}},
        OptionsRow{"AProxyWithoutAnAddress",
                   {"--host", "a", "--trusted-proxy"},
                   "The option --trusted-proxy needs a value",
                   {},
                   {}},
        OptionsRow{"AnUnknownOption", {"--hosts", "a"}, "Unknown option: --hosts", {}, {}},
        OptionsRow{"APortOutOfRange",
                   {"--port", "65536"},
                   "The port must be a number from 0 to 65535, not \"65536\"",
                   {},
                   {}},
        OptionsRow{"TheAccessReviewExport",
                   {"--data", "d", "--export-access-review", "review.csv"},
                   "",
                   {},
                   {},
                   8080,
                   "review.csv"},
        OptionsRow{"AnAccessReviewExportWithAnEmptyFileName",
                   {"--export-access-review", ""},
                   "The access review needs a file name to be written to",
                   {},
                   {}}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace demo::testing
