// The PACKAGEINFO text: entries in the order stored, and malformed lines refused with their line.
#include <gtest/gtest.h>

#include "platform/loader/ModuleFile.h"
#include "platform/loader/PackageInfo.h"

namespace loader::tests {
namespace {

TEST(PackageInfoText, KeepsEntriesInTheirOrder) {
  const TPackageInfo info = ParsePackageInfo(
      "# comment\nFlags 1\nRequires libb.so\n\nContains Zeta\r\nRequires liba.so\nContains "
      "Alpha\n");
  EXPECT_EQ(info.Flags, unsigned{pfRunOnly});
  EXPECT_EQ(info.Requires, (std::vector<std::string>{"libb.so", "liba.so"}));
  EXPECT_EQ(info.Contains, (std::vector<std::string>{"Zeta", "Alpha"}));
}

struct BadText {
  const char* Name;
  const char* Text;
  const char* Message;
};

class MalformedPackageInfo : public ::testing::TestWithParam<BadText> {};

TEST_P(MalformedPackageInfo, IsRefusedWithItsLine) {
  try {
    ParsePackageInfo(GetParam().Text);
    FAIL() << "accepted";
  } catch (const ELoadError& e) {
    EXPECT_STREQ(e.what(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedPackageInfo,
    ::testing::Values(
        BadText{"UnknownEntry", "Flags 0\nNeeds libc.so",
                "PACKAGEINFO line 2: unknown entry Needs"},
        BadText{"EmptyValue", "\nRequires  \n", "PACKAGEINFO line 2: Requires needs a value"},
        BadText{"FlagsOutOfRange", "Flags 4", "PACKAGEINFO line 1: flags must be 0 to 3, not 4"},
        BadText{"FlagsNotANumber", "Flags 1x", "PACKAGEINFO line 1: flags must be 0 to 3, not 1x"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PackageInfoFile, IsReadFromTheModuleWithoutLoadingIt) {
  const TPackageInfo info = ReadPackageInfo(FIXTURE_USER);
  EXPECT_EQ(info.Requires, std::vector<std::string>{"loader_fixture_base.so"});
  EXPECT_EQ(info.Contains, std::vector<std::string>{"FixtureUser"});
  const std::optional<TStoredResource> stored =
      TModuleFile(FIXTURE_USER).FindResource("packageInfo");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->Kind, rtl::TResourceKind::PackageInfo);
  EXPECT_EQ(stored->Name, "PACKAGEINFO");
}

}  // namespace
}  // namespace loader::tests
