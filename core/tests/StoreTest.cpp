// The store's operations on both kinds of store: what they find, add, remove and refuse.
#include "core/tests/StoreFixture.h"

#include "platform/rtl/Streaming.h"

namespace core::testing {
namespace {

template <class Store>
class Operations : public StoreTest<Store> {
 protected:
  void Prepare() override {
    this->Rows().AddUser("alice");
    this->Rows().AddUser("bob");
    this->Rows().AddGroup("Administrators");
    this->Rows().AddGroup("Staff");
    this->Rows().AddPermission("EditUsers");
    this->Rows().AddPermission("ViewReports");
  }
  TzylUserAccessBindary& UserGrants() {
    return *this->Manager().GetUserBindary()->GetUserPermissions();
  }
  TzylGroupAccessBindary& GroupGrants() {
    return *this->Manager().GetGroupBindary()->GetGroupPermissions();
  }
  TzylGroupMembershipBindary& Members() {
    return *this->Manager().GetGroupBindary()->GetGroupMembershipBindary();
  }
};
TYPED_TEST_SUITE(Operations, StoreKinds, StoreKindNames);

TYPED_TEST(Operations, LocateKeyFindsExactNamesAndPositionsTheDataSet) {
  TzylUserBindary& users = *this->Manager().GetUserBindary();
  EXPECT_TRUE(users.LocateKey("bob"));
  EXPECT_EQ(this->Users().FieldByName("username")->GetAsString(), "bob");
  EXPECT_FALSE(users.LocateKey("Bob"));   // case matters
  EXPECT_FALSE(users.LocateKey("bob "));  // blanks matter
  EXPECT_TRUE(this->Manager().GetGroupBindary()->LocateKey("Staff"));
  EXPECT_TRUE(this->Manager().GetPermissionBindary()->LocateKey("ViewReports"));
  EXPECT_FALSE(this->Manager().GetPermissionBindary()->LocateKey("Nothing"));
}

TYPED_TEST(Operations, GrantsAreAddedOnceAndOnlyForWhatExists) {
  struct Row {
    const char* holder;
    const char* permission;
    bool added;
  };
  const Row rows[] = {{"alice", "EditUsers", true},    {"alice", "EditUsers", false},
                      {"alice", "NoSuchRight", false}, {"nobody", "EditUsers", false},
                      {"bob", "EditUsers", true},      {"alice", "ViewReports", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.holder) + "/" + row.permission);
    EXPECT_EQ(this->UserGrants().AddPermission(row.holder, row.permission), row.added);
  }
  EXPECT_EQ(TStoreRows::Table(this->UserGrants()).GetRecordCount(), 3);
  EXPECT_TRUE(this->UserGrants().RemovePermission("alice", "EditUsers"));
  EXPECT_FALSE(this->UserGrants().RemovePermission("alice", "EditUsers"));
  EXPECT_TRUE(this->UserGrants().HasGrant("bob", "EditUsers"));
  EXPECT_EQ(TStoreRows::Table(this->UserGrants()).GetRecordCount(), 2);

  EXPECT_TRUE(this->GroupGrants().AddPermission("Staff", "ViewReports"));
  EXPECT_FALSE(this->GroupGrants().AddPermission("Staff", "ViewReports"));
  EXPECT_FALSE(this->GroupGrants().AddPermission("alice", "ViewReports"));  // not a group
}

TYPED_TEST(Operations, MembershipsAreAddedOnceAndRemoved) {
  EXPECT_TRUE(this->Members().AddMember("alice", "Staff"));
  EXPECT_FALSE(this->Members().AddMember("alice", "Staff"));
  EXPECT_FALSE(this->Members().AddMember("ghost", "Staff"));
  EXPECT_FALSE(this->Members().AddMember("alice", "Ghosts"));
  EXPECT_TRUE(this->Members().LocateKey(rtl::VarArrayOf({"alice", "Staff"})));
  EXPECT_FALSE(this->Members().LocateKey(rtl::VarArrayOf({"bob", "Staff"})));
  this->Members().RemoveMember("alice", "Staff");
  this->Members().RemoveMember("alice", "Staff");  // nothing left to remove
  EXPECT_FALSE(this->Members().LocateKey(rtl::VarArrayOf({"alice", "Staff"})));
  EXPECT_THROW(this->Members().LocateKey("alice"), rtl::Exception);
}

TYPED_TEST(Operations, PermissionsHeldDirectlyOrThroughAGroup) {
  this->Rows().AddUser("carol", kGoodPassword);
  ASSERT_TRUE(this->GroupGrants().AddPermission("Staff", "ViewReports"));
  ASSERT_TRUE(this->UserGrants().AddPermission("carol", "EditUsers"));
  EXPECT_FALSE(this->Manager().HasPermission("EditUsers"));  // nobody signed in
  ASSERT_TRUE(this->Manager().Login("carol", kGoodPassword));
  EXPECT_TRUE(this->Manager().HasPermission("EditUsers"));
  EXPECT_FALSE(this->Manager().HasPermission("ViewReports"));
  ASSERT_TRUE(this->Members().AddMember("carol", "Staff"));
  EXPECT_TRUE(this->Manager().HasPermission("ViewReports"));
  this->Manager().Logout();
  EXPECT_FALSE(this->Manager().HasPermission("ViewReports"));
}

TEST(Manager, StreamsOnlyWhatDiffersFromTheDefaultLayout) {
  TzylSecurityManager manager(nullptr);
  manager.SetName("SecurityManager1");
  EXPECT_EQ(rtl::WriteComponent(manager), "object SecurityManager1: TzylSecurityManager\nend\n");
  manager.GetUserBindary()->GetUserPermissions()->SetPermissionField("right");
  EXPECT_NE(rtl::WriteComponent(manager).find(
                "UserBindary {\n    UserPermissions {\n      PermissionField = \"right\""),
            std::string::npos)
      << rtl::WriteComponent(manager);
}

TEST(Manager, BindingsAreCheckedInOrderWithMessagesNamingTheMissingLink) {
  rtl::TComponent owner(nullptr);
  auto* manager = new TzylSecurityManager(&owner);
  EXPECT_THROW(
      {
        try {
          manager->CheckBindings();
        } catch (const rtl::Exception& e) {
          EXPECT_EQ(e.Message(),
                    "You must specify a DataSource for the SecurityManager's UserBindary.");
          throw;
        }
      },
      rtl::Exception);
  BindMemoryStore(*manager, owner);
  manager->CheckBindings();
  manager->GetGroupBindary()->GetGroupMembershipBindary()->GetDataSource()->SetDataSet(nullptr);
  manager->GetPermissionBindary()->SetDataSource(nullptr);
  try {
    manager->CheckBindings();
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              "You must specify a DataSet for the DataSource of the SecurityManager's "
              "GroupBindary.GroupMembershipBindary.");
  }
}

TYPED_TEST(Operations, RemovedDataSourceLeavesNoReference) {
  TzylUserBindary& users = *this->Manager().GetUserBindary();
  delete users.GetDataSource();
  EXPECT_EQ(users.GetDataSource(), nullptr);
  EXPECT_THROW(users.LocateKey("alice"), rtl::Exception);
}

}  // namespace
}  // namespace core::testing

namespace core::testing {
namespace {

class RefusedPosts : public StoreTest<SQLiteStore> {};

TEST_F(RefusedPosts, LeaveNoPendingRowBehind) {
  Rows().AddUser("alice");
  Rows().AddGroup("Staff");
  Rows().AddPermission("Read");
  TzylUserAccessBindary& grants = *Manager().GetUserBindary()->GetUserPermissions();
  TzylGroupMembershipBindary& members = *Manager().GetGroupBindary()->GetGroupMembershipBindary();
  EXPECT_FALSE(grants.HasGrant("alice", "Read"));  // opens both tables before the fault is armed
  EXPECT_FALSE(members.LocateKey(rtl::VarArrayOf({"alice", "Staff"})));
  // Fails the first SQLite call from here on: the insert of each post below.
  FStore.Connection->FailNthCall(1);
  EXPECT_THROW(grants.AddPermission("alice", "Read"), db::EDatabaseError);
  EXPECT_EQ(grants.GetDataSet()->GetState(), db::TDataSetState::dsBrowse);
  FStore.Connection->FailNthCall(1);
  EXPECT_THROW(members.AddMember("alice", "Staff"), db::EDatabaseError);
  EXPECT_EQ(members.GetDataSet()->GetState(), db::TDataSetState::dsBrowse);
  FStore.Connection->FailNthCall(0);
  EXPECT_TRUE(grants.AddPermission("alice", "Read"));
  EXPECT_TRUE(members.AddMember("alice", "Staff"));
  EXPECT_EQ(grants.GetDataSet()->GetRecordCount(), 1);
}

}  // namespace
}  // namespace core::testing
