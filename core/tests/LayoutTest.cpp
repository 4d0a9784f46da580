// The default layout on SQLite: grants and memberships belong to their owners (removing or
// renaming an owner carries them along), the look-ups are indexed, a store of the older layout is
// upgraded in place, and a write that loses a race with another session's removal says what is
// gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/tests/StoreFixture.h"
#include "platform/db/SqlStatement.h"

namespace core::testing {
namespace {

// The rows `sql` gives, each as its first `columns` columns joined by '|'.
std::vector<std::string> QueryRows(db::TSQLiteConnection& connection, const std::string& sql,
                                   int columns) {
  db::SqlStatement query(connection, sql);
  std::vector<std::string> rows;
  while (query.Step()) {
    std::string row = query.ColumnText(0);
    for (int i = 1; i < columns; ++i) {
      row += '|' + query.ColumnText(i);
    }
    rows.push_back(row);
  }
  return rows;
}

int64_t Count(db::TSQLiteConnection& connection, const std::string& sql) {
  db::SqlStatement query(connection, sql);
  query.Step();
  return query.ColumnInt64(0);
}

// --- Upgrading a store made before grants and memberships had foreign keys

// The tables as the older layout made them, word for word.
constexpr const char* kOlderLayout =
    "CREATE TABLE IF NOT EXISTS \"users\" (\"username\" TEXT NOT NULL UNIQUE, \"full_name\" TEXT, "
    "\"password\" TEXT, \"access_count\" INTEGER, \"created_date\" DATE, \"created_time\" TIME, "
    "\"enabled\" BOOLEAN, \"last_access\" DATE, \"last_access_time\" TIME);"
    "CREATE TABLE IF NOT EXISTS \"user_grants\" (\"username\" TEXT NOT NULL, \"permission\" TEXT "
    "NOT NULL, UNIQUE (\"username\", \"permission\"));"
    "CREATE TABLE IF NOT EXISTS \"groups\" (\"name\" TEXT NOT NULL UNIQUE, \"description\" TEXT);"
    "CREATE TABLE IF NOT EXISTS \"group_grants\" (\"group\" TEXT NOT NULL, \"permission\" TEXT NOT "
    "NULL, UNIQUE (\"group\", \"permission\"));"
    "CREATE TABLE IF NOT EXISTS \"memberships\" (\"username\" TEXT NOT NULL, \"group\" TEXT NOT "
    "NULL, UNIQUE (\"username\", \"group\"));"
    "CREATE TABLE IF NOT EXISTS \"permissions\" (\"name\" TEXT NOT NULL UNIQUE, \"item\" TEXT, "
    "\"action\" INTEGER, \"form_name\" TEXT);";

// Rows of a store that lived without foreign keys: some grants and memberships name users,
// groups or permissions removed long ago. The host added an index and a trigger of its own.
constexpr const char* kOlderRows =
    "INSERT INTO users (username) VALUES ('alice'), ('bob');"
    "INSERT INTO groups (name) VALUES ('Staff');"
    "INSERT INTO permissions (name) VALUES ('Read'), ('Write');"
    "INSERT INTO user_grants VALUES ('alice', 'Read'), ('ghost', 'Read'), ('bob', 'Write'), "
    "('alice', 'Gone');"
    "INSERT INTO group_grants VALUES ('Nobody', 'Read'), ('Staff', 'Read');"
    "INSERT INTO memberships VALUES ('ghost', 'Staff'), ('alice', 'Staff'), ('alice', 'Nobody'), "
    "('bob', 'Staff');"
    "CREATE INDEX host_members ON memberships (\"group\", username);"
    "CREATE TABLE host_log (what TEXT);"
    "CREATE TRIGGER host_grant_log AFTER INSERT ON user_grants "
    "BEGIN INSERT INTO host_log VALUES (new.username); END;";

constexpr int64_t kOrphans = 5;

struct KeptRows {
  const char* Table;
  std::vector<std::string> Rows;  // rowid and columns, in rowid order
};

const KeptRows kKept[] = {
    {"user_grants", {"1|alice|Read", "3|bob|Write"}},
    {"group_grants", {"2|Staff|Read"}},
    {"memberships", {"2|alice|Staff", "4|bob|Staff"}},
};

class OlderStore : public ::testing::Test {
 protected:
  OlderStore() {
    Connection.SetDatabaseName(Path.string());
    Connection.ExecSQL(std::string(kOlderLayout) + kOlderRows);
  }
  ~OlderStore() override {
    Connection.Close();
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(Path.string() + suffix);
    }
  }
  std::vector<std::string> RowsOf(const std::string& table) {
    return QueryRows(Connection, "SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid", 3);
  }
  int64_t TablesWithForeignKeys() {
    return Count(Connection,
                 "SELECT COUNT(DISTINCT name) FROM sqlite_master, pragma_foreign_key_list(name) "
                 "WHERE type = 'table'");
  }

  std::filesystem::path Path =
      std::filesystem::temp_directory_path() / ("core-older-" + std::to_string(getpid()) + ".db");
  db::TSQLiteConnection Connection{nullptr};
};

TEST_F(OlderStore, IsUpgradedKeepingItsRowsButThoseNamingWhatIsGone) {
  const TDefaultStoreReport report = CreateDefaultStore(Connection);
  EXPECT_FALSE(report.Created);
  EXPECT_TRUE(report.Upgraded);
  EXPECT_EQ(report.DroppedRows, kOrphans);
  for (const KeptRows& kept : kKept) {
    EXPECT_EQ(RowsOf(kept.Table), kept.Rows) << kept.Table;
  }
  EXPECT_EQ(QueryRows(Connection, "SELECT rowid, username FROM users", 2),
            (std::vector<std::string>{"1|alice", "2|bob"}));
  EXPECT_EQ(TablesWithForeignKeys(), 3);
  // The look-ups by permission and by group are indexed from now on.
  EXPECT_EQ(Count(Connection,
                  "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                  "('user_grants_by_permission', 'group_grants_by_permission', "
                  "'memberships_by_group')"),
            3);
  // What the host made on the rebuilt tables is there again.
  EXPECT_EQ(Count(Connection,
                  "SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                  "('host_members', 'host_grant_log')"),
            2);
  Connection.ExecSQL("INSERT INTO user_grants VALUES ('bob', 'Read')");
  EXPECT_EQ(QueryRows(Connection, "SELECT what FROM host_log", 1), std::vector<std::string>{"bob"});

  const TDefaultStoreReport again = CreateDefaultStore(Connection);
  EXPECT_FALSE(again.Upgraded);
  EXPECT_EQ(again.DroppedRows, 0);
}

TEST_F(OlderStore, AFailedUpgradeLeavesTheStoreAsItWasOrWhollyUpgraded) {
  const std::vector<std::string> before = RowsOf("user_grants");
  int failures = 0;
  for (int n = 1; n < 200; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    Connection.FailNthCall(n);
    try {
      CreateDefaultStore(Connection);
    } catch (const db::ESQLiteError&) {
      EXPECT_TRUE(Connection.FaultFired());
    }
    const bool failed = Connection.FaultFired();
    Connection.FailNthCall(0);
    if (!failed) {
      break;
    }
    ++failures;
    EXPECT_EQ(Count(Connection, "PRAGMA foreign_keys"), 1);
    const int64_t upgraded = TablesWithForeignKeys();
    if (upgraded == 0) {
      EXPECT_EQ(RowsOf("user_grants"), before);
      EXPECT_EQ(Count(Connection, "SELECT COUNT(*) FROM memberships"), 4);
      continue;
    }
    // The upgrade committed and a later step failed: a new start finishes the rest.
    EXPECT_EQ(upgraded, 3);
    EXPECT_EQ(RowsOf("user_grants"), kKept[0].Rows);
    EXPECT_FALSE(CreateDefaultStore(Connection).Upgraded);
    break;
  }
  EXPECT_GT(failures, 10) << "the countdown reached too few calls";
  for (const KeptRows& kept : kKept) {
    EXPECT_EQ(RowsOf(kept.Table), kept.Rows) << kept.Table;
  }
}

TEST(NewStore, IsCreatedOnceAndFilledInTheSameTransaction) {
  SQLiteStore store;
  rtl::TComponent owner(nullptr);
  TzylSecurityManager manager(&owner);
  store.Bind(manager, owner);  // creates the layout
  db::TSQLiteConnection& connection = *store.Connection;
  EXPECT_FALSE(
      CreateDefaultStore(connection, [] { FAIL() << "filled an existing store"; }).Created);

  connection.ExecSQL(
      "DROP TABLE user_grants; DROP TABLE group_grants; DROP TABLE memberships; "
      "DROP TABLE users; DROP TABLE groups; DROP TABLE permissions");
  EXPECT_THROW(CreateDefaultStore(connection,
                                  [&] {
                                    connection.ExecSQL("INSERT INTO users (username) VALUES ('a')");
                                    throw rtl::Exception("the filling failed");
                                  }),
               rtl::Exception);
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM sqlite_master"), 0);
  const TDefaultStoreReport report = CreateDefaultStore(
      connection, [&] { connection.ExecSQL("INSERT INTO users (username) VALUES ('a')"); });
  EXPECT_TRUE(report.Created);
  EXPECT_FALSE(report.Upgraded);
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM users"), 1);
}

// --- Look-ups

struct LookUp {
  const char* Name;
  const char* Sql;
};

class IndexedLookUp : public StoreTest<SQLiteStore>,
                      public ::testing::WithParamInterface<LookUp> {};

TEST_P(IndexedLookUp, SearchesAnIndexInsteadOfScanning) {
  const std::vector<std::string> plan =
      QueryRows(*FStore.Connection, std::string("EXPLAIN QUERY PLAN ") + GetParam().Sql, 4);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_NE(plan[0].find("SEARCH"), std::string::npos) << plan[0];
  EXPECT_NE(plan[0].find("INDEX"), std::string::npos) << plan[0];
}

INSTANTIATE_TEST_SUITE_P(
    Tables, IndexedLookUp,
    ::testing::Values(
        LookUp{"user_grants_by_user", "SELECT permission FROM user_grants WHERE username = 'a'"},
        LookUp{"user_grants_by_permission",
               "SELECT username FROM user_grants WHERE permission = 'p'"},
        LookUp{"group_grants_by_group",
               "SELECT permission FROM group_grants WHERE \"group\" = 'g'"},
        LookUp{"group_grants_by_permission",
               "SELECT \"group\" FROM group_grants WHERE permission = 'p'"},
        LookUp{"memberships_by_user", "SELECT \"group\" FROM memberships WHERE username = 'a'"},
        LookUp{"memberships_by_group", "SELECT username FROM memberships WHERE \"group\" = 'g'"},
        LookUp{"users_by_name", "SELECT password FROM users WHERE username = 'a'"}),
    [](const auto& row) { return std::string(row.param.Name); });

// --- Grants and memberships follow their owners

class Owners : public StoreTest<SQLiteStore> {
 protected:
  void SetUp() override {
    Rows().AddUser("alice");
    Rows().AddUser("carol");
    Rows().AddGroup("Staff");
    Rows().AddGroup("Guests");
    Rows().AddPermission("Read");
    Rows().AddPermission("Write");
    ASSERT_TRUE(UserGrants().AddPermission("carol", "Read"));
    ASSERT_TRUE(UserGrants().AddPermission("alice", "Read"));
    ASSERT_TRUE(GroupGrants().AddPermission("Staff", "Write"));
    ASSERT_TRUE(GroupGrants().AddPermission("Guests", "Read"));
    ASSERT_TRUE(Members().AddMember("carol", "Staff"));
    ASSERT_TRUE(Members().AddMember("alice", "Guests"));
  }
  TzylUserAccessBindary& UserGrants() { return *Manager().GetUserBindary()->GetUserPermissions(); }
  TzylGroupAccessBindary& GroupGrants() {
    return *Manager().GetGroupBindary()->GetGroupPermissions();
  }
  TzylGroupMembershipBindary& Members() {
    return *Manager().GetGroupBindary()->GetGroupMembershipBindary();
  }
  // The grants and memberships as committed: each table's rows, sorted, in one line.
  std::string Committed() {
    std::string text;
    for (const char* sql : {"SELECT username, permission FROM user_grants ORDER BY 1, 2",
                            "SELECT \"group\", permission FROM group_grants ORDER BY 1, 2",
                            "SELECT username, \"group\" FROM memberships ORDER BY 1, 2"}) {
      for (const std::string& row : QueryRows(*FStore.Connection, sql, 2)) {
        text += row + " ";
      }
      text += "/ ";
    }
    return text;
  }
  // Signs `user` in on a connection of its own, as a new session does.
  std::vector<bool> NewSessionHolds(const std::string& user, const std::string& password) {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(FStore.Path.string());
    rtl::TComponent owner(nullptr);
    TzylSecurityManager manager(&owner);
    BindDefaultStore(manager, connection, owner);
    EXPECT_TRUE(manager.Login(user, password));
    return {manager.HasPermission("Read"), manager.HasPermission("Write")};
  }
};

struct OwnerChange {
  const char* Name;
  TzylBindary* (*Bindary)(TzylSecurityManager&);
  const char* Key;
  const char* NewName;  // null: the row is removed
  const char* Committed;
};

const char* const kBefore =
    "alice|Read carol|Read / Guests|Read Staff|Write / alice|Guests carol|Staff / ";

TzylBindary* Users(TzylSecurityManager& m) {
  return m.GetUserBindary();
}
TzylBindary* Groups(TzylSecurityManager& m) {
  return m.GetGroupBindary();
}
TzylBindary* Permissions(TzylSecurityManager& m) {
  return m.GetPermissionBindary();
}

const OwnerChange kOwnerChanges[] = {
    {"RemovedUser", Users, "carol", nullptr,
     "alice|Read / Guests|Read Staff|Write / alice|Guests / "},
    {"RemovedGroup", Groups, "Staff", nullptr,
     "alice|Read carol|Read / Guests|Read / alice|Guests / "},
    {"RemovedPermission", Permissions, "Read", nullptr,
     "/ Staff|Write / alice|Guests carol|Staff / "},
    {"RenamedUser", Users, "carol", "cara",
     "alice|Read cara|Read / Guests|Read Staff|Write / alice|Guests cara|Staff / "},
    {"RenamedGroup", Groups, "Staff", "Team",
     "alice|Read carol|Read / Guests|Read Team|Write / alice|Guests carol|Team / "},
    {"RenamedPermission", Permissions, "Read", "View",
     "alice|View carol|View / Guests|View Staff|Write / alice|Guests carol|Staff / "},
};

class OwnerChanges : public Owners, public ::testing::WithParamInterface<OwnerChange> {};

TEST_P(OwnerChanges, CarryTheGrantsAndMembershipsThatNameTheOwner) {
  ASSERT_EQ(Committed(), kBefore);
  TzylBindary& bindary = *GetParam().Bindary(Manager());
  ASSERT_TRUE(bindary.LocateKey(GetParam().Key));
  db::TDataSet& owners = *bindary.GetDataSet();
  if (GetParam().NewName == nullptr) {
    owners.Delete();
  } else {
    owners.Edit();
    owners.GetField(0)->SetAsString(GetParam().NewName);
    owners.Post();
  }
  EXPECT_EQ(Committed(), GetParam().Committed);
}

INSTANTIATE_TEST_SUITE_P(Changes, OwnerChanges, ::testing::ValuesIn(kOwnerChanges),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Owners, AUserCreatedAgainStartsWithNothing) {
  ASSERT_TRUE(Manager().GetUserBindary()->LocateKey("carol"));
  Users().Delete();
  Rows().AddUser("carol", kGoodPassword);
  EXPECT_EQ(NewSessionHolds("carol", kGoodPassword), (std::vector<bool>{false, false}));
  EXPECT_EQ(Committed(), "alice|Read / Guests|Read Staff|Write / alice|Guests / ");
}

TEST_F(Owners, ARenamedUserKeepsItsGrantsAndGroups) {
  ASSERT_TRUE(Manager().GetUserBindary()->LocateKey("carol"));
  Users().Edit();
  Users().FieldByName("username")->SetAsString("cara");
  Users().FieldByName("password")->SetAsString(kOtherGoodPassword);
  Users().Post();
  EXPECT_EQ(NewSessionHolds("cara", kOtherGoodPassword), (std::vector<bool>{true, true}));
}

// --- A write that another session's removal overtakes

// Runs `action` once, just before the next post of the data set it listens to.
class BeforeNextPost : public db::TDataSetListener {
 public:
  BeforeNextPost(db::TDataSet& dataSet, std::function<void()> action)
      : FDataSet(dataSet), FAction(std::move(action)) {
    dataSet.AddListener(*this);
  }
  ~BeforeNextPost() override { FDataSet.RemoveListener(*this); }
  void DataSetBeforePost(db::TDataSet&) override {
    if (FAction) {
      std::exchange(FAction, nullptr)();
    }
  }

 private:
  db::TDataSet& FDataSet;
  std::function<void()> FAction;
};

struct Race {
  const char* Name;
  const char* Removal;  // what the other session commits between the check and the write
  const char* Sentence;
  // The operation, on the manager's bindaries.
  bool (*Write)(TzylSecurityManager&);
  TzylBindary* (*Written)(TzylSecurityManager&);
};

bool GrantCarolWrite(TzylSecurityManager& m) {
  return m.GetUserBindary()->GetUserPermissions()->AddPermission("carol", "Write");
}
bool GrantGuestsWrite(TzylSecurityManager& m) {
  return m.GetGroupBindary()->GetGroupPermissions()->AddPermission("Guests", "Write");
}
bool AddCarolToGuests(TzylSecurityManager& m) {
  return m.GetGroupBindary()->GetGroupMembershipBindary()->AddMember("carol", "Guests");
}
TzylBindary* UserGrantsOf(TzylSecurityManager& m) {
  return m.GetUserBindary()->GetUserPermissions();
}
TzylBindary* GroupGrantsOf(TzylSecurityManager& m) {
  return m.GetGroupBindary()->GetGroupPermissions();
}
TzylBindary* MembersOf(TzylSecurityManager& m) {
  return m.GetGroupBindary()->GetGroupMembershipBindary();
}

const Race kRaces[] = {
    {"GrantToRemovedUser", "DELETE FROM users WHERE username = 'carol'",
     "The user carol no longer exists.", GrantCarolWrite, UserGrantsOf},
    {"GrantOfRemovedPermission", "DELETE FROM permissions WHERE name = 'Write'",
     "The permission Write no longer exists.", GrantCarolWrite, UserGrantsOf},
    {"GrantToRemovedGroup", "DELETE FROM groups WHERE name = 'Guests'",
     "The group Guests no longer exists.", GrantGuestsWrite, GroupGrantsOf},
    {"MemberOfRemovedGroup", "DELETE FROM groups WHERE name = 'Guests'",
     "The group Guests no longer exists.", AddCarolToGuests, MembersOf},
    {"RemovedMember", "DELETE FROM users WHERE username = 'carol'",
     "The user carol no longer exists.", AddCarolToGuests, MembersOf},
};

class Races : public Owners, public ::testing::WithParamInterface<Race> {};

TEST_P(Races, TheRefusedWriteSaysWhatIsGoneAndLeavesNoRowBehind) {
  db::TSQLiteConnection other(nullptr);
  other.SetDatabaseName(FStore.Path.string());
  db::TDataSet& written = *GetParam().Written(Manager())->GetDataSet();
  const int rows = written.GetRecordCount();
  BeforeNextPost removal(written, [&] { other.ExecSQL(GetParam().Removal); });
  try {
    GetParam().Write(Manager());
    ADD_FAILURE() << "the write went through";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), GetParam().Sentence);
  }
  EXPECT_EQ(written.GetState(), db::TDataSetState::dsBrowse);
  EXPECT_EQ(written.GetRecordCount(), rows);
}

INSTANTIATE_TEST_SUITE_P(Writes, Races, ::testing::ValuesIn(kRaces),
                         [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace core::testing
