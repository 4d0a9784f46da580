// The store of a first start: layout, sample data, the administrator and the password rule, and
// later starts keeping what is there; on a SQLite file and on a PostgreSQL database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "apps/demo/DemoError.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/tests/StoreKinds.h"
#include "apps/demo/tests/TempDir.h"

namespace demo::testing {

namespace fs = std::filesystem;

namespace {

// A store of the parameter's kind; skips the PostgreSQL kind without a test server.
class KindTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (!KindAvailable(GetParam())) {
      GTEST_SKIP() << kNoPgServer;
    }
    Store.emplace(GetParam());
  }
  DemoStorage& Storage() { return Store->Storage(); }
  int Count(const std::string& sql) { return Store->Count(sql); }

  std::optional<KindStore> Store;
};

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

class SampleData : public ::testing::TestWithParam<std::tuple<StoreKind, CountRow>> {};

TEST_P(SampleData, FillsEachTable) {
  const auto& [kind, row] = GetParam();
  if (!KindAvailable(kind)) {
    GTEST_SKIP() << kNoPgServer;
  }
  KindStore store(kind);
  PrepareStore(store.Storage(), "", "s3cret-pass");
  EXPECT_EQ(store.Count(row.Sql), row.Rows);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SampleData,
    ::testing::Combine(
        AllKinds(),
        ::testing::Values(
            CountRow{"users", "SELECT COUNT(*) FROM users", 5},
            CountRow{"groups", "SELECT COUNT(*) FROM groups", 3},
            CountRow{"permissions", "SELECT COUNT(*) FROM permissions", 4},
            CountRow{"user_grants", "SELECT COUNT(*) FROM user_grants", 2},
            CountRow{"group_grants", "SELECT COUNT(*) FROM group_grants", 4},
            CountRow{"memberships", "SELECT COUNT(*) FROM memberships", 5},
            CountRow{"disabled", "SELECT COUNT(*) FROM users WHERE enabled = FALSE", 1},
            CountRow{"passwords", "SELECT COUNT(*) FROM users WHERE password IS NOT NULL", 1},
            CountRow{"audit", "SELECT COUNT(*) FROM audit", 0})),
    [](const auto& row) {
      return KindName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).Table;
    });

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

TEST_P(KindTest, TheAdministratorSignsInWithTheGivenPasswordStoredAsAHash) {
  const StoreSetup setup = PrepareStore(Storage(), "", "s3cret-pass");
  EXPECT_TRUE(setup.Created);
  EXPECT_TRUE(setup.GeneratedPassword.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users WHERE password LIKE '$argon2id$%'"), 1);
  EXPECT_TRUE(SignsIn(Storage(), "admin", "s3cret-pass"));
  EXPECT_FALSE(SignsIn(Storage(), "admin", "s3cret-pas"));
  EXPECT_FALSE(SignsIn(Storage(), "alice", ""));  // sample users have no password
}

TEST_P(KindTest, WithoutAPasswordOneIsGeneratedAndWorks) {
  const StoreSetup first = PrepareStore(Storage(), "", "");
  ASSERT_GE(first.GeneratedPassword.size(), 16u);
  EXPECT_TRUE(SignsIn(Storage(), "admin", first.GeneratedPassword));
  KindStore other(GetParam());
  const StoreSetup second = PrepareStore(other.Storage(), "", "");
  EXPECT_NE(second.GeneratedPassword, first.GeneratedPassword);
}

TEST_P(KindTest, ALaterStartKeepsTheDataAndThePassword) {
  PrepareStore(Storage(), "", "first-password");
  Storage().WithConnection([](db::TConnection& connection) {
    connection.ExecSQL("DELETE FROM groups WHERE name = ?1", {"Readers"});
  });
  const std::unique_ptr<DemoStorage> later = Store->NewStorage();
  const StoreSetup again = PrepareStore(*later, "", "another-password");
  EXPECT_FALSE(again.Created);
  EXPECT_TRUE(again.GeneratedPassword.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM groups"), 2);
  EXPECT_TRUE(SignsIn(*later, "admin", "first-password"));
}

TEST_P(KindTest, ImportingIntoAnExistingStoreIsRefusedAndKeepsIt) {
  PrepareStore(Storage(), "", "pw-one-two");
  TempDir dataSet;
  try {
    PrepareStore(Storage(), dataSet.Path(), "pw-one-two");
    ADD_FAILURE() << "imported into a store that exists";
  } catch (const DemoError& e) {
    EXPECT_NE(std::string(e.what()).find(Storage().NewStoreHint()), std::string::npos) << e.what();
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 5);
}

TEST_P(KindTest, AFailedFillLeavesNoTablesAndTheNextStartBeginsAfresh) {
  // No CSV files in the import folder: the first file cannot be read.
  TempDir empty;
  EXPECT_THROW(PrepareStore(Storage(), empty.Path(), "pw-one-two"), DemoError);
  EXPECT_FALSE(Store->HasTables());
  EXPECT_TRUE(PrepareStore(Storage(), "", "pw-one-two").Created);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 5);
}

TEST_P(KindTest, StartsOnOneNewStoreAtOnceCreateItOnce) {
  constexpr int kStarts = 4;
  std::vector<StoreSetup> setups(kStarts);
  std::vector<std::string> errors(kStarts);
  std::latch ready(kStarts);
  std::vector<std::thread> starts;
  for (int i = 0; i < kStarts; ++i) {
    starts.emplace_back([&, i] {
      ready.arrive_and_wait();
      try {
        // Each start its own storage, as each demo process has.
        const std::unique_ptr<DemoStorage> storage = Store->NewStorage();
        setups[i] = PrepareStore(*storage, "", "pw-of-start-" + std::to_string(i));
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
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM memberships"), 5);
  EXPECT_TRUE(SignsIn(Storage(), "admin", "pw-of-start-" + std::to_string(created)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, AllKinds(), KindParamName);

struct PasswordRow {
  const char* Name;
  const char* Connection;
};

class ADatabaseWithAPassword : public ::testing::TestWithParam<PasswordRow> {};

TEST_P(ADatabaseWithAPassword, IsRefusedAtStartWithoutShowingIt) {
  try {
    PgStorage storage(GetParam().Connection, "");
    ADD_FAILURE() << "a connection string with a password was taken";
  } catch (const DemoError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;
    EXPECT_NE(message.find("password file"), std::string::npos) << message;
    EXPECT_NE(message.find("--database-password-file"), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ADatabaseWithAPassword,
    ::testing::Values(PasswordRow{"KeyValue", "host=db.example.org user=demo password=s3cr3t"},
                      PasswordRow{"Address", "postgresql://demo:s3cr3t@db.example.org/security"},
                      PasswordRow{
                          "AddressParameter",
                          "postgresql://db.example.org/security?user=demo&password=s3cr3t"}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace demo::testing
