// Reading CSV lines and importing a data set into a SQLite file or a PostgreSQL database: what
// lands in the store, and the messages for files that do not fit.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "apps/demo/Csv.h"
#include "apps/demo/DemoError.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/tests/StoreKinds.h"
#include "apps/demo/tests/TempDir.h"

namespace demo::testing {
namespace {

struct SplitRow {
  const char* Name;
  const char* Line;
  std::vector<std::string> Fields;
};

class SplitLine : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitLine, GivesTheFields) {
  EXPECT_EQ(SplitCsvLine(GetParam().Line), GetParam().Fields);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SplitLine,
    ::testing::Values(
        SplitRow{"plain", "a,b", {"a", "b"}}, SplitRow{"empty_fields", ",,", {"", "", ""}},
        SplitRow{"quoted_comma", "\"Doe, Jane\",x", {"Doe, Jane", "x"}},
        SplitRow{"doubled_quote", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        SplitRow{"empty_quoted", "\"\",b", {"", "b"}},
        SplitRow{"inner_quote_kept", "O\"Brien,b", {"O\"Brien", "b"}},
        SplitRow{"utf8", "j\xc3\xbcrgen,J\xc3\xbcrgen", {"j\xc3\xbcrgen", "J\xc3\xbcrgen"}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(SplitLine, RefusesBrokenQuotes) {
  EXPECT_THROW(SplitCsvLine("\"open"), DemoError);
  EXPECT_THROW(SplitCsvLine("\"closed\"x,b"), DemoError);
}

// A data set of every file, imported into a store of the parameter's kind.
class ImportInto {
 public:
  ImportInto() {
    Write("users.csv", "username,full_name\r\nann,Ann Ames\r\nben,\"Ben, Jr.\"\r\n\r\n");
    Write("groups.csv", "name,description\ng1,First\n");
    Write("permissions.csv", "name\np1\np2\np3\n");
    Write("user_grants.csv", "username,permission\nann,p1\n");
    Write("group_grants.csv", "group,permission\ng1,p2\ng1,p3\n");
    Write("memberships.csv", "username,group\nann,g1\nben,g1\n");
  }
  void Write(const std::string& name, const std::string& text) { Set.Write(name, text); }
  void Open(StoreKind kind) { Store.emplace(kind); }
  StoreSetup RunImport() { return PrepareStore(Store->Storage(), Set.Path(), "pw-one-two"); }
  // The message of the import's error; empty when it succeeds.
  std::string ImportError() {
    try {
      RunImport();
    } catch (const DemoError& e) {
      return e.what();
    }
    return {};
  }
  int Count(const std::string& sql) { return Store->Count(sql); }

  TempDir Set;
  std::optional<KindStore> Store;
};

class Import : public ImportInto, public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (!KindAvailable(GetParam())) {
      GTEST_SKIP() << kNoPgServer;
    }
    Open(GetParam());
  }
};

TEST_P(Import, LoadsEveryFileAndAddsTheAdministrator) {
  const StoreSetup setup = RunImport();
  EXPECT_EQ(setup.Imported.Users, 2u);
  EXPECT_EQ(setup.Imported.Groups, 1u);
  EXPECT_EQ(setup.Imported.Permissions, 3u);
  EXPECT_EQ(setup.Imported.UserGrants, 1u);
  EXPECT_EQ(setup.Imported.GroupGrants, 2u);
  EXPECT_EQ(setup.Imported.Memberships, 2u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users WHERE full_name = 'Ben, Jr.'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users WHERE enabled = TRUE AND password IS NULL"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users WHERE username = 'admin'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM memberships"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM groups"), 2);
  EXPECT_TRUE(SignsIn(Store->Storage(), "admin", "pw-one-two"));
}

TEST_P(Import, KeepsTheAdministratorsGroupADataSetBrings) {
  Write("groups.csv", "name,description\ng1,First\nAdministrators,Ours\n");
  RunImport();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM groups WHERE description = 'Ours'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Import, AllKinds(), KindParamName);

struct BadFileRow {
  const char* Name;
  const char* File;
  const char* Text;
  const char* Message;  // a part of the error's message
};

class BadFile : public ImportInto,
                public ::testing::TestWithParam<std::tuple<StoreKind, BadFileRow>> {};

TEST_P(BadFile, IsRefusedWithWhereAndWhyAndLeavesNoStore) {
  const auto& [kind, row] = GetParam();
  if (!KindAvailable(kind)) {
    GTEST_SKIP() << kNoPgServer;
  }
  Open(kind);
  Write(row.File, row.Text);
  const std::string message = ImportError();
  EXPECT_NE(message.find(row.Message), std::string::npos) << message;
  EXPECT_NE(message.find(row.File), std::string::npos) << message;
  EXPECT_FALSE(Store->HasTables());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadFile,
    ::testing::Combine(
        AllKinds(),
        ::testing::Values(
            BadFileRow{"wrong_header", "groups.csv", "name,comment\ng1,x\n",
                       "line 1: the header must be name,description"},
            BadFileRow{"missing_field", "memberships.csv", "username,group\nann,g1\nben\n",
                       "line 3: expected 2 fields, found 1"},
            BadFileRow{"open_quote", "users.csv", "username,full_name\nann,\"Ann\n",
                       "line 2: a quoted field is not closed"},
            BadFileRow{"empty_file", "permissions.csv", "", "the file is empty"},
            BadFileRow{"duplicate_user", "users.csv", "username,full_name\nann,A\nann,B\n",
                       "record 2: its name is taken already by an earlier record"},
            BadFileRow{"duplicate_grant", "user_grants.csv",
                       "username,permission\nann,p1\nann,p1\n",
                       "record 2: its name is taken already"},
            BadFileRow{"unknown_user", "memberships.csv", "username,group\nann,g1\nghost,g1\n",
                       "record 2: it names a user, group or permission that the data set does "
                       "not have"},
            BadFileRow{"unknown_permission", "group_grants.csv", "group,permission\ng1,p9\n",
                       "record 1: it names a user, group or permission"},
            BadFileRow{"administrator_taken", "users.csv",
                       "username,full_name\nann,A\nben,B\nadmin,Someone\n",
                       "already has a user named admin"})),
    [](const auto& row) {
      return KindName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).Name;
    });

}  // namespace
}  // namespace demo::testing
