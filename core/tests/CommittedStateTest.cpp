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

// Another session on the same store file: its own connection, data sets and manager.
struct OtherSession {
  explicit OtherSession(const std::filesystem::path& path) {
    Connection->SetDatabaseName(path.string());
    BindDefaultStore(*Manager, *Connection, Owner);
  }
  TStoreRows Rows() { return TStoreRows(*Manager); }

  rtl::TComponent Owner{nullptr};
  db::TSQLiteConnection* Connection = new db::TSQLiteConnection(&Owner);
  TzylSecurityManager* Manager = new TzylSecurityManager(&Owner);
};

class TwoSessions : public StoreTest<SQLiteStore> {
 protected:
  void SetUp() override {
    Rows().AddUser("alice", kGoodPassword);
    Rows().AddGroup("Staff");
    Rows().AddPermission("Read");
    Rows().AddPermission("Write");
    ASSERT_TRUE(Manager().GetUserBindary()->GetUserPermissions()->AddPermission("alice", "Read"));
    ASSERT_TRUE(
        Manager().GetGroupBindary()->GetGroupPermissions()->AddPermission("Staff", "Write"));
    ASSERT_TRUE(
        Manager().GetGroupBindary()->GetGroupMembershipBindary()->AddMember("alice", "Staff"));
  }
  db::TDataSet& Table(TzylBindary& bindary) { return TStoreRows::Table(bindary); }

  OtherSession Other{FStore.Path};
};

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
  // What the other session commits.
  std::function<void(TzylSecurityManager&)> Change;
};

class Revokes : public TwoSessions, public ::testing::WithParamInterface<Revoke> {};

TEST_P(Revokes, AreSeenByTheNextCheck) {
  ASSERT_TRUE(Manager().Login("alice", kGoodPassword));
  ASSERT_TRUE(Manager().HasPermission(GetParam().Permission));
  GetParam().Change(*Other.Manager);
  EXPECT_FALSE(Manager().HasPermission(GetParam().Permission));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Revokes,
    ::testing::Values(
        Revoke{"UserGrant", "Read",
               [](TzylSecurityManager& m) {
                 EXPECT_TRUE(
                     m.GetUserBindary()->GetUserPermissions()->RemovePermission("alice", "Read"));
               }},
        Revoke{"GroupGrant", "Write",
               [](TzylSecurityManager& m) {
                 EXPECT_TRUE(m.GetGroupBindary()->GetGroupPermissions()->RemovePermission("Staff",
                                                                                          "Write"));
               }},
        Revoke{"Membership", "Write",
               [](TzylSecurityManager& m) {
                 m.GetGroupBindary()->GetGroupMembershipBindary()->RemoveMember("alice", "Staff");
               }},
        Revoke{"RemovedPermission", "Read",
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
