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

// `arguments` read as the command line after the program's name.
DemoOptions Parse(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv = {"iwsec_demo"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST_P(CommandLine, IsReadOrRefusedWithAReason) {
  try {
    const DemoOptions options = Parse(GetParam().Arguments);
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

struct StoreRow {
  const char* Name;
  std::vector<const char*> Arguments;
  std::string Error;  // empty when the line is read
  std::string Database{};
  std::string PasswordFile{};
};

class StoreOptions : public ::testing::TestWithParam<StoreRow> {};

TEST_P(StoreOptions, NameOneStore) {
  try {
    const DemoOptions options = Parse(GetParam().Arguments);
    EXPECT_EQ(GetParam().Error, "");
    EXPECT_EQ(options.Database, GetParam().Database);
    EXPECT_EQ(options.DatabasePasswordFile, GetParam().PasswordFile);
  } catch (const DemoError& e) {
    EXPECT_EQ(e.what(), GetParam().Error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreOptions,
    ::testing::Values(
        StoreRow{"TheDataFolderByDefault", {}, ""},
        StoreRow{"ADatabaseWithItsPasswordFile",
                 {"--database", "postgresql://db.example.org:5433/security?user=demo",
                  "--database-password-file", "/dev/null"},
                 "",
                 "postgresql://db.example.org:5433/security?user=demo",
                 "/dev/null"},
        StoreRow{"BothStores",
                 {"--data", "d", "--database", "host=db user=demo"},
                 "The store is either a data folder (--data) or a database (--database), not both"},
        StoreRow{"AnEmptyDatabase", {"--database", ""}, "The database needs a connection string"},
        StoreRow{"APasswordFileWithoutADatabase",
                 {"--database-password-file", "/dev/null"},
                 "--database-password-file is the password file of --database, which is missing"},
        StoreRow{
            "APasswordFileThatCannotBeRead",
            {"--database", "host=db user=demo", "--database-password-file", "/nonexistent/pgpass"},
            "Cannot read the password file /nonexistent/pgpass"}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace demo::testing
