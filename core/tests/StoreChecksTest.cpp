// What every post to the store's tables is checked for, whoever posts: names and texts that are
// new or changed keep the name rules, a user name differs from every other one under case
// folding, and the store's own refusal of a duplicate comes as a sentence.
#include "core/tests/StoreFixture.h"

namespace core::testing {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) {
    repeated += text;
  }
  return repeated;
}

enum class Table { Users, Groups, Permissions };

struct PostCase {
  const char* title;
  Table table;
  const char* edited;  // the name of the record edited; null: a new record
  std::vector<std::pair<const char*, std::string>> values;
  const char* outcome;
};

template <class Store>
class PostedNames : public StoreTest<Store> {
 protected:
  void Prepare() override {
    this->Rows().AddUser("alice");
    this->Rows().AddGroup("Staff");
    this->Rows().AddPermission("EditUsers");
  }
  TzylBindary& Bindary(Table table) {
    TzylSecurityManager& m = this->Manager();
    switch (table) {
      case Table::Users:
        return *m.GetUserBindary();
      case Table::Groups:
        return *m.GetGroupBindary();
      case Table::Permissions:
        break;
    }
    return *m.GetPermissionBindary();
  }
  // Posts the case's values and gives the outcome; a refused record must stay as entered.
  std::string Post(const PostCase& c) {
    TzylBindary& bindary = Bindary(c.table);
    db::TDataSet& data = TStoreRows::Table(bindary);
    if (c.edited == nullptr) {
      data.Append();
    } else {
      EXPECT_TRUE(bindary.LocateKey(c.edited));
      data.Edit();
    }
    for (const auto& [column, value] : c.values) {
      data.FieldByName(column)->SetAsString(value);
    }
    const std::string outcome = Outcome([&] { data.Post(); });
    if (outcome != "done") {
      EXPECT_EQ(data.GetState(),
                c.edited == nullptr ? db::TDataSetState::dsInsert : db::TDataSetState::dsEdit);
      for (const auto& [column, value] : c.values) {
        EXPECT_EQ(data.FieldByName(column)->GetAsString(), value) << column;
      }
      data.Cancel();
    }
    return outcome;
  }
};
TYPED_TEST_SUITE(PostedNames, StoreKinds, StoreKindNames);

TYPED_TEST(PostedNames, AreRefusedWithTheSentenceOfTheirRule) {
  using enum Table;
  // In order: a row may edit what an earlier one posted.
  const std::string fullNameTooLong = Repeated("\xC3\xA9", 256);
  const PostCase cases[] = {
      {"no user name", Users, nullptr, {{"full_name", "Bob"}}, "User name must not be empty."},
      {"an empty user name", Users, nullptr, {{"username", ""}}, "User name must not be empty."},
      {"a padded user name",
       Users,
       nullptr,
       {{"username", "bob "}},
       "User name must not start or end with a space."},
      {"a right-to-left override",
       Users,
       nullptr,
       {{"username", "bob\xE2\x80\xAE"}},
       "User name must not contain characters that change the direction of text."},
      {"invalid UTF-8",
       Users,
       nullptr,
       {{"username",
         "b\xF6"
         "b"}},
       "User name must be valid UTF-8 text."},
      {"a long user name",
       Users,
       nullptr,
       {{"username", std::string(151, 'b')}},
       "User name must be at most 150 characters long."},
      {"the same user name",
       Users,
       nullptr,
       {{"username", "alice"}},
       "A user named alice already exists."},
      {"the user name in capitals",
       Users,
       nullptr,
       {{"username", "ALICE"}},
       "A user named alice already exists."},
      {"a new user name", Users, nullptr, {{"username", "bob"}}, "done"},
      {"renamed into another's",
       Users,
       "bob",
       {{"username", "Alice"}},
       "A user named alice already exists."},
      {"renamed in its own case", Users, "alice", {{"username", "Alice"}}, "done"},
      {"a full name too long",
       Users,
       nullptr,
       {{"username", "carol"}, {"full_name", fullNameTooLong}},
       "Full name must be at most 255 characters long."},
      {"a full name edited too long",
       Users,
       "Alice",
       {{"full_name", fullNameTooLong}},
       "Full name must be at most 255 characters long."},
      {"a group name with an escape",
       Groups,
       nullptr,
       {{"name", "Ops\x1B[2J"}},
       "Group name must not contain control characters."},
      {"the same group name",
       Groups,
       nullptr,
       {{"name", "Staff"}},
       "A group named Staff already exists."},
      {"a group name in another case", Groups, nullptr, {{"name", "staff"}}, "done"},
      {"a description too long",
       Groups,
       "Staff",
       {{"description", std::string(256, 'd')}},
       "Description must be at most 255 characters long."},
      {"an empty permission name",
       Permissions,
       nullptr,
       {{"name", ""}},
       "Permission name must not be empty."},
      {"the same permission name",
       Permissions,
       nullptr,
       {{"name", "EditUsers"}},
       "A permission named EditUsers already exists."},
      {"a new permission", Permissions, nullptr, {{"name", "Edit users"}}, "done"},
  };
  for (const PostCase& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(this->Post(c), c.outcome);
  }
}

TYPED_TEST(PostedNames, FoldUserNamesOfEveryScript) {
  this->Rows().AddUser("\xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3");  // ΣΊΣΥΦΟΣ
  this->Rows().AddUser("\xD0\x96\xD0\xA3\xD0\x9A");                                  // ЖУК
  const std::pair<std::string, const char*> cases[] = {
      {"\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82",  // σίσυφος
       "A user named \xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3 already exists."},
      {"\xD0\xB6\xD1\x83\xD0\xBA", "A user named \xD0\x96\xD0\xA3\xD0\x9A already exists."},
      {"\xE2\x84\xAA"
       "aren",
       "done"},  // the Kelvin sign folds to k: no Karen yet
      {"karen",
       "A user named \xE2\x84\xAA"
       "aren already exists."},
  };
  for (const auto& [name, outcome] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(this->Post({"", Table::Users, nullptr, {{"username", name}}, ""}), outcome);
  }
}

using SQLiteChecks = StoreTest<SQLiteStore>;

TEST_F(SQLiteChecks, RowsStoredBeforeTheRulesStayEditable) {
  // Rows another program stored, which the rules would refuse today.
  FStore.Connection->ExecSQL(
      "INSERT INTO users (username, full_name) VALUES (' padded', 'P'), ('Bob', 'B'), "
      "('bob', 'b')");
  TzylUserBindary& users = *Manager().GetUserBindary();
  ASSERT_TRUE(users.LocateKey(" padded"));
  Users().Edit();
  Users().FieldByName("full_name")->SetAsString("Padded");
  Users().Post();
  ASSERT_TRUE(users.LocateKey("bob"));
  Users().Edit();
  Users().FieldByName("full_name")->SetAsString("Bobby");
  Users().Post();
  EXPECT_TRUE(users.LocateKey(" padded"));
  EXPECT_EQ(Users().FieldByName("full_name")->GetAsString(), "Padded");
  Users().Edit();
  Users().FieldByName("username")->SetAsString(" padded too");
  EXPECT_EQ(Outcome([&] { Users().Post(); }), "User name must not start or end with a space.");
  Users().Cancel();
}

TEST_F(SQLiteChecks, TheStoresRefusalOfADuplicateComesAsASentence) {
  Rows().AddUser("alice");
  Rows().AddGroup("Staff");
  Rows().AddPermission("EditUsers");
  TzylUserBindary& users = *Manager().GetUserBindary();
  TzylGroupBindary& groups = *Manager().GetGroupBindary();
  struct Race {
    TzylBindary& table;
    std::vector<std::pair<const char*, const char*>> values;
    const char* storedMeanwhile;  // by another session, after the record was started
    const char* sentence;
  };
  const Race races[] = {
      {users,
       {{"username", "carol"}},
       "INSERT INTO users (username) VALUES ('carol')",
       "A user named carol already exists."},
      {groups,
       {{"name", "Ops"}},
       "INSERT INTO groups (name) VALUES ('Ops')",
       "A group named Ops already exists."},
      {*Manager().GetPermissionBindary(),
       {{"name", "Audit"}},
       "INSERT INTO permissions (name) VALUES ('Audit')",
       "A permission named Audit already exists."},
      {*users.GetUserPermissions(),
       {{"username", "alice"}, {"permission", "EditUsers"}},
       "INSERT INTO user_grants VALUES ('alice', 'EditUsers')",
       "The user alice already holds the permission EditUsers."},
      {*groups.GetGroupPermissions(),
       {{"group", "Staff"}, {"permission", "EditUsers"}},
       "INSERT INTO group_grants VALUES ('Staff', 'EditUsers')",
       "The group Staff already holds the permission EditUsers."},
      {*groups.GetGroupMembershipBindary(),
       {{"username", "alice"}, {"group", "Staff"}},
       "INSERT INTO memberships VALUES ('alice', 'Staff')",
       "The user alice is already a member of the group Staff."},
  };
  db::TSQLiteConnection other(nullptr);
  other.SetDatabaseName(FStore.Path.string());
  for (const Race& race : races) {
    SCOPED_TRACE(race.sentence);
    db::TDataSet& data = TStoreRows::Table(race.table);
    data.Append();
    for (const auto& [column, value] : race.values) {
      data.FieldByName(column)->SetAsString(value);
    }
    other.ExecSQL(race.storedMeanwhile);
    EXPECT_EQ(Outcome([&] { data.Post(); }), race.sentence);
    EXPECT_EQ(data.GetState(), db::TDataSetState::dsInsert);
    data.Cancel();
  }
}

}  // namespace
}  // namespace core::testing
