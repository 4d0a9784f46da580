// Sign-in, password and permission checks decide on the store as committed: what another session
// committed counts at once, and what a page's data set holds unposted never counts, nor is it
// disturbed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/tests/StoreFixture.h"

namespace core::testing {
namespace {

// Two more passwords that keep the default rules, for the changes below.
const char* const kNewPassword = "Bq5t-Wz9k-6dPm";
const char* const kNewerPassword = "Vx7q-mountain-42";

// Another session on the same store: its own connection, data sets and manager; for a store on
// PostgreSQL, as another machine's would be.
struct OtherSession {
  explicit OtherSession(const SQLiteStore& store) {
    auto* connection = new db::TSQLiteConnection(&Owner);
    connection->SetDatabaseName(store.Path.string());
    BindDefaultStore(*Manager, *connection, Owner);
  }
  explicit OtherSession(const PgStore& store) {
    if (PgStore::Available()) {
      auto* connection = new db::TPgConnection(&Owner);
      store.Database.Configure(*connection);
      BindDefaultStore(*Manager, *connection, Owner);
    }
  }
  TStoreRows Rows() { return TStoreRows(*Manager); }

  rtl::TComponent Owner{nullptr};
  TzylSecurityManager* Manager = new TzylSecurityManager(&Owner);
};

// alice, who holds Read herself and Write as a member of Staff, and another session.
template <class Store>
class TwoSessionsOn : public StoreTest<Store> {
 protected:
  void Prepare() override {
    this->Rows().AddUser("alice", kGoodPassword);
    this->Rows().AddGroup("Staff");
    this->Rows().AddPermission("Read");
    this->Rows().AddPermission("Write");
    TzylSecurityManager& manager = this->Manager();
    ASSERT_TRUE(manager.GetUserBindary()->GetUserPermissions()->AddPermission("alice", "Read"));
    ASSERT_TRUE(manager.GetGroupBindary()->GetGroupPermissions()->AddPermission("Staff", "Write"));
    ASSERT_TRUE(
        manager.GetGroupBindary()->GetGroupMembershipBindary()->AddMember("alice", "Staff"));
  }
  db::TDataSet& Table(TzylBindary& bindary) { return TStoreRows::Table(bindary); }

  OtherSession Other{this->FStore};
};

using TwoSessions = TwoSessionsOn<SQLiteStore>;

TEST_F(TwoSessions, APendingEditInAPageDataSetNeitherCountsNorIsDisturbed) {
  db::TDataSet& users = Table(*Manager().GetUserBindary());
  ASSERT_TRUE(Manager().GetUserBindary()->LocateKey("alice"));
  users.Edit();
  users.FieldByName("password")->SetAsString("typed-by-an-administrator");
  users.FieldByName("full_name")->SetAsString("Alice, being typed");
  db::TDataSet& grants = Table(*Manager().GetUserBindary()->GetUserPermissions());
  grants.Append();
  grants.FieldByName("username")->SetAsString("alice");
  grants.FieldByName("permission")->SetAsString("Write");

  EXPECT_FALSE(Manager().Login("alice", "typed-by-an-administrator"));
  ASSERT_TRUE(Manager().Login("alice", kGoodPassword));
  EXPECT_TRUE(Manager().HasPermission("Read"));
  EXPECT_TRUE(Manager().HasPermission("Write"));  // through Staff, not the unposted grant
  Manager().GetGroupBindary()->GetGroupPermissions()->RemovePermission("Staff", "Write");
  EXPECT_FALSE(Manager().HasPermission("Write"));
  EXPECT_TRUE(Manager().CheckCurrentPassword(kGoodPassword));
  Manager().ModifyPassword(kOtherGoodPassword);

  EXPECT_EQ(users.GetState(), db::TDataSetState::dsEdit);
  EXPECT_EQ(users.FieldByName("password")->GetAsString(), "typed-by-an-administrator");
  EXPECT_EQ(users.FieldByName("full_name")->GetAsString(), "Alice, being typed");
  EXPECT_EQ(grants.GetState(), db::TDataSetState::dsInsert);
  EXPECT_EQ(grants.FieldByName("permission")->GetAsString(), "Write");
  EXPECT_TRUE(Other.Manager->Login("alice", kOtherGoodPassword));
}

struct Revoke {
  const char* Name;
  const char* Permission;
  const char* Kept;  // the other permission, which alice still holds after the change
  // What the other session commits.
  std::function<void(TzylSecurityManager&)> Change;
};

class Revokes : public TwoSessions, public ::testing::WithParamInterface<Revoke> {};

// Another permission is checked first after the change: the revoked one must not be answered from
// what was known before it.
TEST_P(Revokes, AreSeenByTheNextCheck) {
  ASSERT_TRUE(Manager().Login("alice", kGoodPassword));
  ASSERT_TRUE(Manager().HasPermission(GetParam().Permission));
  ASSERT_TRUE(Manager().HasPermission(GetParam().Kept));
  GetParam().Change(*Other.Manager);
  EXPECT_TRUE(Manager().HasPermission(GetParam().Kept));
  EXPECT_FALSE(Manager().HasPermission(GetParam().Permission));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Revokes,
    ::testing::Values(
        Revoke{"UserGrant", "Read", "Write",
               [](TzylSecurityManager& m) {
                 EXPECT_TRUE(
                     m.GetUserBindary()->GetUserPermissions()->RemovePermission("alice", "Read"));
               }},
        Revoke{"GroupGrant", "Write", "Read",
               [](TzylSecurityManager& m) {
                 EXPECT_TRUE(m.GetGroupBindary()->GetGroupPermissions()->RemovePermission("Staff",
                                                                                          "Write"));
               }},
        Revoke{"Membership", "Write", "Read",
               [](TzylSecurityManager& m) {
                 m.GetGroupBindary()->GetGroupMembershipBindary()->RemoveMember("alice", "Staff");
               }},
        Revoke{"RemovedPermission", "Read", "Write",
               [](TzylSecurityManager& m) {
                 ASSERT_TRUE(m.GetPermissionBindary()->LocateKey("Read"));
                 m.GetPermissionBindary()->GetDataSet()->Delete();
               }}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(TwoSessions, AChangedAndDisabledUsersOldPasswordIsRefused) {
  EXPECT_FALSE(Manager().Login("alice", "a guess"));  // reads the users once
  ASSERT_TRUE(Other.Manager->Login("alice", kGoodPassword));
  Other.Manager->ModifyPassword(kNewPassword);
  EXPECT_FALSE(Manager().Login("alice", kGoodPassword));
  ASSERT_TRUE(Manager().Login("alice", kNewPassword));

  Other.Manager->ModifyPassword(kNewerPassword);
  EXPECT_FALSE(Manager().CheckCurrentPassword(kNewPassword));
  EXPECT_TRUE(Manager().CheckCurrentPassword(kNewerPassword));

  ASSERT_TRUE(Other.Manager->GetUserBindary()->LocateKey("alice"));
  db::TDataSet& otherUsers = *Other.Manager->GetUserBindary()->GetDataSet();
  otherUsers.Edit();
  otherUsers.FieldByName("enabled")->SetAsBoolean(false);
  otherUsers.Post();
  EXPECT_FALSE(Manager().Login("alice", kNewerPassword));
}

TEST_F(TwoSessions, TheNextUserSignedInOnTheManagerHoldsOnlyItsOwnPermissions) {
  Rows().AddUser("bob", kOtherGoodPassword);
  ASSERT_TRUE(Manager().Login("alice", kGoodPassword));
  ASSERT_TRUE(Manager().HasPermission("Read"));
  ASSERT_TRUE(Manager().Login("bob", kOtherGoodPassword));
  EXPECT_FALSE(Manager().HasPermission("Read"));
  ASSERT_TRUE(Other.Manager->GetUserBindary()->GetUserPermissions()->AddPermission("bob", "Read"));
  EXPECT_TRUE(Manager().HasPermission("Read"));
}

TEST_F(TwoSessions, ASignInIsCountedInTheStore) {
  ASSERT_TRUE(Manager().Login("alice", kGoodPassword));
  ASSERT_TRUE(Other.Manager->Login("alice", kGoodPassword));
  ASSERT_TRUE(Other.Manager->GetUserBindary()->LocateKey("alice"));
  const db::TDataSet& users = *Other.Manager->GetUserBindary()->GetDataSet();
  EXPECT_EQ(users.FieldByName("access_count")->GetAsInteger(), 2);
  EXPECT_EQ(users.FieldByName("last_access")->GetAsDateTime(), rtl::Date());
}

// A store that several machines share: what one commits holds at the other's next check, without
// waiting for the announcement of the change.
template <class Store>
using AnotherMachine = TwoSessionsOn<Store>;
using SharedStores = ::testing::Types<SQLiteStore, PgStore>;
TYPED_TEST_SUITE(AnotherMachine, SharedStores, StoreKindNames);

TYPED_TEST(AnotherMachine, ItsChangesHoldAtTheNextCheck) {
  TzylSecurityManager& manager = this->Manager();
  TzylSecurityManager& other = *this->Other.Manager;
  // What the demo's session check asks at the start of each request.
  const auto sessionHolds = [&] { return manager.CommittedStore().IsEnabledUser("alice"); };
  struct Step {
    const char* change;
    std::function<void()> commit;  // through the other machine
    std::function<bool()> check;   // on this one
    bool expected;
  };
  const Step steps[] = {
      {"a user grant revoked",
       [&] { other.GetUserBindary()->GetUserPermissions()->RemovePermission("alice", "Read"); },
       [&] { return manager.HasPermission("Read"); }, false},
      {"granted again",
       [&] { other.GetUserBindary()->GetUserPermissions()->AddPermission("alice", "Read"); },
       [&] { return manager.HasPermission("Read"); }, true},
      {"a membership removed",
       [&] {
         other.GetGroupBindary()->GetGroupMembershipBindary()->RemoveMember("alice", "Staff");
       },
       [&] { return manager.HasPermission("Write"); }, false},
      {"the user disabled",
       [&] {
         ASSERT_TRUE(other.GetUserBindary()->LocateKey("alice"));
         db::TDataSet& users = *other.GetUserBindary()->GetDataSet();
         users.Edit();
         users.FieldByName("enabled")->SetAsBoolean(false);
         users.Post();
       },
       sessionHolds, false},
      {"the user removed",
       [&] {
         ASSERT_TRUE(other.GetUserBindary()->LocateKey("alice"));
         other.GetUserBindary()->GetDataSet()->Delete();
       },
       [&] { return manager.CommittedStore().FindUser("alice").has_value(); }, false},
  };
  ASSERT_TRUE(manager.Login("alice", kGoodPassword));
  ASSERT_TRUE(manager.HasPermission("Read") && manager.HasPermission("Write") && sessionHolds());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.commit();
    EXPECT_EQ(step.check(), step.expected);
  }
  EXPECT_FALSE(manager.HasPermission("Read")) << "the removed user's grants went with it";
}

// On PostgreSQL each of these asks the server: another machine's commit may not have been
// announced yet.
using PgChecks = TwoSessionsOn<PgStore>;

TEST_F(PgChecks, SignInPermissionAndSessionChecksEachAskTheServer) {
  db::TPgConnection& connection = *FStore.Connection;
  const std::pair<const char*, std::function<void()>> checks[] = {
      {"permission check", [&] { Manager().HasPermission("Read"); }},
      {"the same permission check again", [&] { Manager().HasPermission("Read"); }},
      {"session check", [&] { Manager().CommittedStore().IsEnabledUser("alice"); }},
      {"sign-in", [&] { Manager().Login("alice", kGoodPassword); }},  // last: it signs out first
  };
  ASSERT_TRUE(Manager().Login("alice", kGoodPassword));
  ASSERT_TRUE(Manager().HasPermission("Read"));
  for (const auto& [check, run] : checks) {
    SCOPED_TRACE(check);
    connection.FailNthCall(1);
    EXPECT_NE(Outcome(run), "done") << "the injected fault of its call to the server";
    EXPECT_TRUE(connection.FaultFired());
    connection.FailNthCall(0);
  }
}

// A store in memory has no other state than its data sets: a question that needs one holding a
// record being typed is refused, and the record stays as it is.
class MemoryPending : public StoreTest<MemoryStore> {};

TEST_F(MemoryPending, AQuestionNeedingADataSetWithATypedRecordIsRefusedAndLeavesIt) {
  Rows().AddUser("alice", kGoodPassword);
  Rows().AddUser("bob");
  ASSERT_TRUE(Manager().GetUserBindary()->LocateKey("bob"));
  ASSERT_TRUE(Manager().Login("alice", kGoodPassword));
  EXPECT_EQ(Users().FieldByName("username")->GetAsString(), "bob");  // the cursor stayed

  Users().Append();
  Users().FieldByName("username")->SetAsString("carol");
  try {
    Manager().CheckCurrentPassword(kGoodPassword);
    ADD_FAILURE() << "answered through a data set holding a typed record";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              "The SecurityManager's UserBindary holds a record being edited or added; post or "
              "cancel it first");
  }
  EXPECT_EQ(Users().GetState(), db::TDataSetState::dsInsert);
  EXPECT_EQ(Users().FieldByName("username")->GetAsString(), "carol");
  EXPECT_FALSE(Manager().HasPermission("Read"));  // needs the grant tables only
}

}  // namespace
}  // namespace core::testing
