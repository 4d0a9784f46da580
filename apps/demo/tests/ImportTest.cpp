// Reading CSV lines and importing a data set into a SQLite file or a PostgreSQL database: what
// lands in the store, every value as written and files of many statements' worth of records too,
// and the messages for files that do not fit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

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

// users.csv with ann, ben and `count` more users, the last of them named `last`.
std::string ManyUsers(int count, const std::string& last) {
  std::string text = "username,full_name\nann,Ann\nben,Ben\n";
  for (int i = 1; i < count; ++i) {
    const std::string n = std::to_string(i);
    text.append("user").append(n).append(",User ").append(n).append("\n");
  }
  return text + last + ",The last\n";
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
  int Count(const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
    return Store->Count(sql, params);
  }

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

TEST_P(Import, StoresEveryValueAsWritten) {
  const std::vector<std::string> names = {
      "Tab\there",
      "Back\\slash \\N \\t",
      "O'Brien \"the\" Great",
      "comma, inside",
      "J\xc3\xbcrgen \xe2\x82\xac \xf0\x9f\x94\x91",
      "",
      "NULL",
  };
  std::string users = "username,full_name\nann,Ann\nben,Ben\n";
  for (size_t i = 0; i < names.size(); ++i) {
    std::string quoted;
    for (const char c : names[i]) {
      quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    users.append("u").append(std::to_string(i)).append(",\"").append(quoted).append("\"\n");
  }
  Write("users.csv", users);
  RunImport();
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users WHERE username = ?1 AND full_name = ?2",
                    {"u" + std::to_string(i), names[i]}),
              1)
        << names[i];
  }
}

TEST_P(Import, LoadsFilesOfManyStatementsWorthOfRecords) {
  Write("users.csv", ManyUsers(2500, "user2500"));
  std::string grants = "username,permission\n";
  for (int i = 1; i <= 2500; ++i) {
    const std::string n = std::to_string(i);
    grants.append("user").append(n).append(",p1\nuser").append(n).append(",p3\n");
  }
  Write("user_grants.csv", grants);
  const StoreSetup setup = RunImport();
  EXPECT_EQ(setup.Imported.Users, 2502u);
  EXPECT_EQ(setup.Imported.UserGrants, 5000u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 2503);  // and the administrator
  EXPECT_EQ(Count("SELECT COUNT(*) FROM user_grants WHERE permission = ?1", {"p3"}), 2500);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM user_grants WHERE username = ?1", {"user2500"}), 2);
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
  std::string Text;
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
            BadFileRow{"refused_before_an_unreadable_line", "memberships.csv",
                       "username,group\nann,g1\nghost,g1\nben\n",
                       "record 2: it names a user, group or permission"},
            BadFileRow{"duplicate_far_into_a_file", "users.csv", ManyUsers(2500, "user1234"),
                       "record 2502: its name is taken already by an earlier record"},
            BadFileRow{"administrator_taken", "users.csv",
                       "username,full_name\nann,A\nben,B\nadmin,Someone\n",
                       "already has a user named admin"})),
    [](const auto& row) {
      return KindName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).Name;
    });

}  // namespace
}  // namespace demo::testing
