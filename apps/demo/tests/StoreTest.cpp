// The store of a first start: layout, sample data, the administrator and the password rule, and
// later starts keeping what is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "apps/demo/DemoError.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/tests/TempDir.h"
#include "core/DefaultStore.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/SqlStatement.h"

namespace demo::testing {

namespace fs = std::filesystem;

int CountRows(const std::string& path, const char* sql) {
  db::TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  db::SqlStatement count(connection, sql);
  EXPECT_TRUE(count.Step());
  return static_cast<int>(count.ColumnInt64(0));
}

namespace {

// Whether `password` signs `user` in on the store at `path`.
bool SignsIn(const std::string& path, const std::string& user, const std::string& password) {
  db::TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  rtl::TComponent owner(nullptr);
  core::TzylSecurityManager manager(&owner);
  core::BindDefaultStore(manager, connection, owner);
  return manager.Login(user, password);
}

class Store : public ::testing::Test {
 protected:
  std::string Data() const { return Folder.File("data"); }
  TempDir Folder;
};

struct CountRow {
  const char* Table;
  const char* Sql;
  int Rows;
};

class SampleData : public Store, public ::testing::WithParamInterface<CountRow> {};

TEST_P(SampleData, FillsEachTable) {
  const StoreSetup setup = PrepareStore(Data(), "", "s3cret-pass");
  EXPECT_EQ(CountRows(setup.Path, GetParam().Sql), GetParam().Rows);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SampleData,
    ::testing::Values(CountRow{"users", "SELECT COUNT(*) FROM users", 5},
                      CountRow{"groups", "SELECT COUNT(*) FROM groups", 3},
                      CountRow{"permissions", "SELECT COUNT(*) FROM permissions", 4},
                      CountRow{"user_grants", "SELECT COUNT(*) FROM user_grants", 2},
                      CountRow{"group_grants", "SELECT COUNT(*) FROM group_grants", 4},
                      CountRow{"memberships", "SELECT COUNT(*) FROM memberships", 5},
                      CountRow{"disabled", "SELECT COUNT(*) FROM users WHERE enabled = 0", 1},
                      CountRow{"passwords", "SELECT COUNT(*) FROM users WHERE password IS NOT NULL",
                               1},
                      CountRow{"audit", "SELECT COUNT(*) FROM audit", 0}),
    [](const auto& row) { return std::string(row.param.Table); });

struct FolderRow {
  const char* Name;
  const char* Folder;                 // under the test's folder
  std::optional<fs::perms> Existing;  // the folder's mode when it is there before the start
  fs::perms Expected;
};

class DataFolder : public Store, public ::testing::WithParamInterface<FolderRow> {};

TEST_P(DataFolder, ThatTheDemoMakesAndTheStoreInItAreTheOwnersAlone) {
  const std::string folder = Folder.File(GetParam().Folder);
  if (GetParam().Existing) {
    fs::create_directories(folder);
    fs::permissions(folder, *GetParam().Existing);
  }
  const StoreSetup setup = PrepareStore(folder, "", "s3cret-pass");
  EXPECT_EQ(fs::status(folder).permissions(), GetParam().Expected);
  EXPECT_EQ(fs::status(setup.Path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

constexpr fs::perms kOwnerOnly = fs::perms::owner_all;
constexpr fs::perms kShared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;

INSTANTIATE_TEST_SUITE_P(
    Table, DataFolder,
    ::testing::Values(FolderRow{"New", "data", std::nullopt, kOwnerOnly},
                      FolderRow{"NewBelowNewFolders", "a/b/data/", std::nullopt, kOwnerOnly},
                      FolderRow{"ExistingKeepsItsMode", "data", kShared, kShared}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Store, ADataFolderThatIsAFileIsRefusedByName) {
  std::ofstream(Data()).close();
  try {
    PrepareStore(Data(), "", "s3cret-pass");
    ADD_FAILURE() << "a file was taken for the data folder";
  } catch (const DemoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create the data folder " + Data() + ": " +
                  std::make_error_code(std::errc::not_a_directory).message());
  }
}

TEST_F(Store, TheAdministratorSignsInWithTheGivenPasswordStoredAsAHash) {
  const StoreSetup setup = PrepareStore(Data(), "", "s3cret-pass");
  EXPECT_TRUE(setup.Created);
  EXPECT_TRUE(setup.GeneratedPassword.empty());
  EXPECT_EQ(CountRows(setup.Path, "SELECT COUNT(*) FROM users WHERE password LIKE '$argon2id$%'"),
            1);
  EXPECT_TRUE(SignsIn(setup.Path, "admin", "s3cret-pass"));
  EXPECT_FALSE(SignsIn(setup.Path, "admin", "s3cret-pas"));
  EXPECT_FALSE(SignsIn(setup.Path, "alice", ""));  // sample users have no password
}

TEST_F(Store, WithoutAPasswordOneIsGeneratedAndWorks) {
  const StoreSetup first = PrepareStore(Data(), "", "");
  ASSERT_GE(first.GeneratedPassword.size(), 16u);
  EXPECT_TRUE(SignsIn(first.Path, "admin", first.GeneratedPassword));
  TempDir other;
  const StoreSetup second = PrepareStore(other.File("data"), "", "");
  EXPECT_NE(second.GeneratedPassword, first.GeneratedPassword);
}

TEST_F(Store, ALaterStartKeepsTheDataAndThePassword) {
  const StoreSetup first = PrepareStore(Data(), "", "first-password");
  {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(first.Path);
    connection.ExecSQL("DELETE FROM groups WHERE name = 'Readers'");
  }
  const StoreSetup again = PrepareStore(Data(), "", "another-password");
  EXPECT_FALSE(again.Created);
  EXPECT_TRUE(again.GeneratedPassword.empty());
  EXPECT_EQ(CountRows(again.Path, "SELECT COUNT(*) FROM groups"), 2);
  EXPECT_TRUE(SignsIn(again.Path, "admin", "first-password"));
}

TEST_F(Store, ImportingIntoAnExistingStoreIsRefusedAndKeepsIt) {
  PrepareStore(Data(), "", "pw-one-two");
  EXPECT_THROW(PrepareStore(Data(), Folder.Path(), "pw-one-two"), DemoError);
  EXPECT_EQ(CountRows(StorePath(Data()), "SELECT COUNT(*) FROM users"), 5);
}

TEST_F(Store, AFailedFillLeavesNoTablesAndTheNextStartBeginsAfresh) {
  // No CSV files in the import folder: the first file cannot be read.
  TempDir empty;
  EXPECT_THROW(PrepareStore(Data(), empty.Path(), "pw-one-two"), DemoError);
  EXPECT_EQ(CountRows(StorePath(Data()), "SELECT COUNT(*) FROM sqlite_master"), 0);
  EXPECT_TRUE(PrepareStore(Data(), "", "pw-one-two").Created);
  EXPECT_EQ(CountRows(StorePath(Data()), "SELECT COUNT(*) FROM users"), 5);
}

TEST_F(Store, StartsOnOneNewFolderAtOnceCreateTheStoreOnce) {
  constexpr int kStarts = 4;
  std::vector<StoreSetup> setups(kStarts);
  std::vector<std::string> errors(kStarts);
  std::latch ready(kStarts);
  std::vector<std::thread> starts;
  for (int i = 0; i < kStarts; ++i) {
    starts.emplace_back([&, i] {
      ready.arrive_and_wait();
      try {
        setups[i] = PrepareStore(Data(), "", "pw-of-start-" + std::to_string(i));
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  }
  for (std::thread& start : starts) {
    start.join();
  }
  int created = -1;
  for (int i = 0; i < kStarts; ++i) {
    EXPECT_EQ(errors[i], "") << "start " << i;
    if (setups[i].Created) {
      EXPECT_EQ(created, -1) << "created by start " << created << " and by start " << i;
      created = i;
    }
  }
  ASSERT_NE(created, -1);
  const std::string path = StorePath(Data());
  EXPECT_EQ(CountRows(path, "SELECT COUNT(*) FROM users"), 5);
  EXPECT_EQ(CountRows(path, "SELECT COUNT(*) FROM memberships"), 5);
  EXPECT_TRUE(SignsIn(path, "admin", "pw-of-start-" + std::to_string(created)));
}

}  // namespace
}  // namespace demo::testing
