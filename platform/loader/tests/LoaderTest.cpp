// Loading fixture packages: unit counters across repeated and side-by-side loads, and the
// refusals that name what is wrong before anything is mapped.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/loader/Loader.h"

namespace loader::tests {
namespace {

using TCount = int (*)();

struct Counts {
  int StartUps;
  int ShutDowns;
};

// The base fixture's counters, through whichever loaded package maps it.
Counts BaseCounts(const TLoadedPackage& package) {
  const auto startUps = reinterpret_cast<TCount>(package.Symbol("FixtureStartUps"));
  const auto shutDowns = reinterpret_cast<TCount>(package.Symbol("FixtureShutDowns"));
  EXPECT_NE(startUps, nullptr);
  EXPECT_NE(shutDowns, nullptr);
  return {startUps(), shutDowns()};
}

const rtl::TUnit& UnitNamed(const TLoadedPackage& package, std::string_view name) {
  for (const rtl::TUnit* unit : package.Units().Units) {
    if (unit->Name() == name) {
      return *unit;
    }
  }
  throw std::runtime_error("no unit " + std::string(name));
}

TEST(LoadedPackage, LoadedTwiceByOnePathInitializesTwiceAndStartsUpOnce) {
  auto first = TLoadedPackage::Load(FIXTURE_BASE, THostKind::Application);
  const rtl::TUnit& unit = UnitNamed(*first, "FixtureBase");
  const Counts before = BaseCounts(*first);
  // Modules stay mapped, so an earlier test of this process may have run the unit already.
  EXPECT_EQ(before.ShutDowns, before.StartUps - 1);
  EXPECT_EQ(unit.Initializations(), 1);

  auto second = TLoadedPackage::Load(FIXTURE_BASE, THostKind::Application);
  EXPECT_EQ(&UnitNamed(*second, "FixtureBase"), &unit) << "one path, one module";
  EXPECT_EQ(unit.Initializations(), 2);
  EXPECT_EQ(BaseCounts(*second).StartUps, before.StartUps);

  second.reset();
  EXPECT_EQ(unit.Initializations(), 1);
  EXPECT_EQ(BaseCounts(*first).ShutDowns, before.ShutDowns);
  const Counts whileMapped = BaseCounts(*first);
  first.reset();
  EXPECT_EQ(unit.Initializations(), 0);
  EXPECT_EQ(whileMapped.StartUps, before.StartUps);
}

// The user fixture lists the base's unit before its own, as a module lists the units of the
// packages it requires; which of the two is loaded first must not matter.
class PackagesSideBySide : public ::testing::TestWithParam<bool> {};

TEST_P(PackagesSideBySide, ShareTheUnitTheyBothUse) {
  const bool userFirst = GetParam();
  std::unique_ptr<TLoadedPackage> user;
  if (userFirst) {
    user = TLoadedPackage::Load(FIXTURE_USER, THostKind::Application);
  }
  auto base = TLoadedPackage::Load(FIXTURE_BASE, THostKind::Application);
  if (!userFirst) {
    user = TLoadedPackage::Load(FIXTURE_USER, THostKind::Application);
  }
  const rtl::TUnit& shared = UnitNamed(*base, "FixtureBase");
  ASSERT_EQ(user->Units().Units.size(), 2u);
  EXPECT_EQ(user->Units().Units[0], &shared);
  EXPECT_STREQ(user->Units().Units[1]->Name(), "FixtureUser");
  EXPECT_EQ(shared.Initializations(), 2);
  const Counts loaded = BaseCounts(*base);
  EXPECT_EQ(loaded.ShutDowns, loaded.StartUps - 1) << "started up once for both";

  const rtl::TUnit& own = *user->Units().Units[1];
  user.reset();
  EXPECT_EQ(own.Initializations(), 0);
  EXPECT_EQ(shared.Initializations(), 1);
  EXPECT_EQ(BaseCounts(*base).ShutDowns, loaded.ShutDowns);
  base.reset();
  EXPECT_EQ(shared.Initializations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, PackagesSideBySide, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "UserFirst" : "BaseFirst"; });

struct Refusal {
  const char* Name;
  std::string Path;
  THostKind Host;
  std::string Message;  // a part of the error's text
};

class RefusedPackage : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedPackage, IsNotMappedAndSaysWhy) {
  const Refusal& row = GetParam();
  try {
    TLoadedPackage::Load(row.Path, row.Host);
    FAIL() << row.Path << " was loaded";
  } catch (const ELoadError& e) {
    EXPECT_NE(std::string(e.what()).find(row.Message), std::string::npos) << e.what();
  }
  if (row.Host == THostKind::Application) {
    EXPECT_EQ(dlopen(row.Path.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << "mapped anyway";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPackage,
    ::testing::Values(Refusal{"MissingRequiredPackage", FIXTURE_ORPHAN, THostKind::Application,
                              "requires the package libiwsec_nowhere.so, which cannot be found"},
                      Refusal{"DesignOnlyInAnApplication", FIXTURE_DESIGN_ONLY,
                              THostKind::Application, "is for designers only"},
                      Refusal{"NoPackageInformation", "/proc/self/exe", THostKind::Application,
                              "is not a package: it has no PACKAGEINFO"},
                      Refusal{"NotAModule", NOT_A_PACKAGE, THostKind::Application,
                              "is not a 64-bit little-endian ELF file"},
                      Refusal{"NoSuchFile", std::string(FIXTURE_BASE) + ".missing",
                              THostKind::Application, "cannot be read"},
                      Refusal{"NoRegistrationForADesigner", FIXTURE_BASE, THostKind::Designer,
                              "does not export Register"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(RequiredPackage, IsFoundLoadedOrInTheModulesRunPath) {
  const TModuleFile user(FIXTURE_USER);
  EXPECT_EQ(FindRequiredPackage("libc.so.6", user), "libc.so.6");
  // Never loaded: the orphan is always refused.
  const std::string beside = FindRequiredPackage("loader_fixture_orphan.so", user);
  EXPECT_TRUE(beside.ends_with("/loader_fixture_orphan.so")) << beside;
  EXPECT_EQ(FindRequiredPackage("libiwsec_nowhere.so", user), "");
}

struct SearchOrder {
  const char* Name;
  const char* Module;
  bool FoundInLibraryPath;  // else in the fixtures' folder, which the module's run path names
};

// The orphan fixture twice: in the fixtures' folder and, copied, in a folder of LD_LIBRARY_PATH.
class RequiredPackageOrder : public ::testing::TestWithParam<SearchOrder> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/loader-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FFolder = pattern;
    std::filesystem::copy_file(FIXTURE_ORPHAN, FFolder / "loader_fixture_orphan.so");
    if (const char* saved = std::getenv("LD_LIBRARY_PATH")) {
      FSaved = saved;
    }
    setenv("LD_LIBRARY_PATH", ("/nonexistent::" + FFolder.string()).c_str(), 1);
  }
  void TearDown() override {
    if (FSaved) {
      setenv("LD_LIBRARY_PATH", FSaved->c_str(), 1);
    } else {
      unsetenv("LD_LIBRARY_PATH");
    }
    std::filesystem::remove_all(FFolder);
  }

  std::filesystem::path FFolder;
  std::optional<std::string> FSaved;
};

TEST_P(RequiredPackageOrder, FollowsTheLinkersOrderOfRunPathAndLibraryPath) {
  const SearchOrder& row = GetParam();
  const std::string found =
      FindRequiredPackage("loader_fixture_orphan.so", TModuleFile(row.Module));
  ASSERT_FALSE(found.empty());
  const std::filesystem::path expected =
      row.FoundInLibraryPath ? FFolder / "loader_fixture_orphan.so" : FIXTURE_ORPHAN;
  EXPECT_TRUE(std::filesystem::equivalent(found, expected)) << found;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequiredPackageOrder,
    ::testing::Values(SearchOrder{"RunPathAfterTheLibraryPath", FIXTURE_USER, true},
                      SearchOrder{"RPathWithOriginBeforeTheLibraryPath", FIXTURE_RPATH, false}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace loader::tests
