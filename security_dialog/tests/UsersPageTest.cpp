// The Users page: users listed with their grants, added and edited through the user editor,
// removed with their grants, and permissions granted and revoked.
#include "core/DefaultStore.h"
#include "core/testing/TestStores.h"
#include "platform/db/SQLiteConnection.h"
#include "security_dialog/tests/HostForm.h"
#include "security_dialog/uIWEditUserForm.h"

namespace secdlg::testing {
namespace {

class UsersPage : public DialogTest {
 protected:
  UsersPage() {
    Rows().AddUser("alice");
    Rows().AddUser("bob");
    Rows().AddPermission("Read");
    Rows().AddPermission("Write");
    Rows().AddGrantRow("alice", "Read");
  }
  TIWSecDlgForm& Form() { return *FForm; }
  void Open() { FForm = &OpenDialog(); }
  core::TzylUserBindary& Users() { return *Host().Manager->GetUserBindary(); }
  core::TzylUserAccessBindary& Grants() { return *Users().GetUserPermissions(); }
  db::TDataSet& UsersData() { return *Users().GetDataSet(); }

 private:
  TIWSecDlgForm* FForm = nullptr;
};

TEST_F(UsersPage, GrantsAreShownUnderTheirUserMatchedExactly) {
  Rows().AddGrantRow("Alice", "Write");   // other case
  Rows().AddGrantRow("alice ", "Write");  // trailing blank
  Rows().AddGrantRow("bob", "Write");
  Rows().AddGrantRow("alice", "Write");
  Rows().AddUser("carol");  // no grants
  Open();
  EXPECT_EQ(TreePaths(*Form().tvUsers),
            (Paths{"alice", "alice/Read", "alice/Write", "bob", "bob/Write", "carol"}));
  EXPECT_EQ(TreePaths(*Form().tvUserMembers), (Paths{"alice", "bob", "carol"}));
  EXPECT_EQ(TreePaths(*Form().tvPermissions), (Paths{"Read", "Write"}));
  EXPECT_TRUE(UsersData().GetEof());  // the data sets are left at their end
  EXPECT_TRUE(Grants().GetDataSet()->GetEof());
  const web::TIWTreeViewItem& alice = *Form().tvUsers->GetItem(0);
  EXPECT_EQ(alice.GetName(), "tvUsers0");
  EXPECT_EQ(alice.GetImageURL(web::TIWTreeImageState::Expanded), "/files/user.gif");
  EXPECT_EQ(Form().tvUsers->GetItem(1)->GetImageURL(web::TIWTreeImageState::Childless),
            "/files/permission.gif");
  EXPECT_EQ(Form().tvUsers->GetItem(1)->GetImageURL(web::TIWTreeImageState::Expanded), "");
}

TEST_F(UsersPage, AddPermissonGrantsToTheUserOfTheSelectionAndAppendsTheChildLast) {
  Open();
  Browser.ClickTreeItem("tvUsers", 1);        // alice's Read
  Browser.ClickTreeItem("tvPermissions", 1);  // Write
  Browser.Click("btAddPermisson");
  EXPECT_EQ(TreePaths(*Form().tvUsers), (Paths{"alice", "alice/Read", "bob", "alice/Write"}));
  EXPECT_TRUE(Grants().HasGrant("alice", "Write"));
  EXPECT_EQ(Form().tvUsersIndex, 1);  // the selection stays
  Browser.Click("btAddPermisson");    // the core refuses the existing grant: no second child
  EXPECT_EQ(Form().tvUsers->GetItemCount(), 4);
}

TEST_F(UsersPage, RemovePermissionTakesOutOnlyThatItem) {
  Rows().AddGrantRow("alice", "Write");
  Open();
  Browser.ClickTreeItem("tvPermissions", 0);
  Browser.ClickTreeItem("tvUsers", 1);  // alice/Read
  Browser.Click("btRemovePermission");
  EXPECT_EQ(TreePaths(*Form().tvUsers), (Paths{"alice", "alice/Write", "bob"}));
  EXPECT_FALSE(Grants().HasGrant("alice", "Read"));
  EXPECT_EQ(Form().tvUsersIndex, -1);
  EXPECT_EQ(Form().tvUsers->GetSelectedItem(), nullptr);
  EXPECT_EQ(Form().tvPermissionsIndex, 0);  // the other tree keeps its highlight
  EXPECT_NE(Form().tvPermissions->GetItem(0)->GetCaption().find("background-color:blue"),
            std::string::npos);
  Form().tvUsers->SetSelectedItem(Form().tvUsers->GetItem(0));  // a user: nothing to revoke
  Form().btRemovePermissionClick(nullptr);
  EXPECT_EQ(Form().tvUsers->GetItemCount(), 3);
}

TEST_F(UsersPage, RemoveUserRevokesItsGrantsDeletesItAndTellsTheHostOnce) {
  core::TzylGroupMembershipBindary& members =
      *Host().Manager->GetGroupBindary()->GetGroupMembershipBindary();
  members.GetDataSet()->Open();
  members.GetDataSet()->Append();
  members.GetDataSet()->FieldByName("username")->SetAsString("alice");
  members.GetDataSet()->FieldByName("group")->SetAsString("Staff");
  members.GetDataSet()->Post();
  Open();
  Browser.ClickTreeItem("tvUsers", 0);
  Browser.Click("btRemove");
  EXPECT_EQ(Browser.Confirmations().back(), "Are you sure you want to remove the selected User?");
  EXPECT_EQ(TreePaths(*Form().tvUsers), Paths{"bob"});
  EXPECT_EQ(TreePaths(*Form().tvUserMembers), Paths{"bob"});
  EXPECT_FALSE(Users().LocateKey("alice"));
  EXPECT_FALSE(Grants().HasGrant("alice", "Read"));
  EXPECT_EQ(members.GetDataSet()->GetRecordCount(), 1);  // memberships stay
  EXPECT_EQ(Host().Events, Paths{"deleted:alice"});
  EXPECT_EQ(Form().tvUsersIndex, -1);
}

TEST_F(UsersPage, RemoveUserRevokesEachGrantWhosePermissionTheTreeShowsAndNoOther) {
  Rows().AddGrantRow("alice", "Read");  // stored twice: both go
  Open();
  Rows().AddGrantRow("alice", "Write");  // meanwhile, elsewhere: no item of the tree says Write
  Rows().AddGrantRow("alice", "bob");    // a permission named as a user the tree shows
  Browser.ClickTreeItem("tvUsers", 0);
  Browser.Click("btRemove");
  EXPECT_FALSE(Users().LocateKey("alice"));
  EXPECT_FALSE(Grants().HasGrant("alice", "Read"));
  EXPECT_FALSE(Grants().HasGrant("alice", "bob"));
  EXPECT_TRUE(Grants().HasGrant("alice", "Write"));
}

TEST_F(UsersPage, RemoveUserWhoseRecordIsGoneRaisesNothingButRebuilds) {
  Open();
  Browser.ClickTreeItem("tvUsers", 2);  // bob
  ASSERT_TRUE(Users().LocateKey("bob"));
  UsersData().Delete();  // meanwhile, elsewhere
  Browser.Click("btRemove");
  EXPECT_TRUE(Host().Events.empty());
  EXPECT_EQ(TreePaths(*Form().tvUsers), (Paths{"alice", "alice/Read"}));
}

TEST_F(UsersPage, EditUserWithAGrantSelectedEditsItsUser) {
  Open();
  Browser.ClickTreeItem("tvUsers", 1);  // alice's Read
  Browser.Click("btEditUser");
  auto& editor = Browser.ActiveFormAs<TIWEditUserForm>();
  EXPECT_EQ(UsersData().GetState(), db::TDataSetState::dsEdit);
  EXPECT_EQ(UsersData().FieldByName("username")->GetAsString(), "alice");
  EXPECT_EQ(editor.SecurityManager, Host().Manager);  // OK may post only while it hashes
  EXPECT_EQ(Form().tvUsersIndex, 1);
  EXPECT_EQ(web::KeyOf(*Form().tvUsers->GetSelectedItem()), "alice");

  Browser.Type("edUserName", "alicia");
  Browser.Click("cbOK");
  EXPECT_EQ(Host().Events, Paths{"edited:alicia"});
  EXPECT_EQ(&Browser.ActiveForm(), &Form());
  EXPECT_TRUE(Users().LocateKey("alicia"));
  EXPECT_EQ(web::KeyOf(*Form().tvUsers->GetItem(0)), "alicia");
}

TEST_F(UsersPage, AddUserAppendsAFilledRecordAndOkReportsTheTypedName) {
  Open();
  Browser.Click("btAddUser");
  auto& editor = Browser.ActiveFormAs<TIWEditUserForm>();
  EXPECT_EQ(editor.SecurityManager, Host().Manager);
  ASSERT_EQ(UsersData().GetState(), db::TDataSetState::dsInsert);
  EXPECT_EQ(UsersData().FieldByName("access_count")->GetAsInteger(), 0);
  EXPECT_EQ(UsersData().FieldByName("created_date")->GetAsDateTime(), rtl::Date());
  EXPECT_FALSE(UsersData().FieldByName("created_time")->IsNull());
  EXPECT_TRUE(UsersData().FieldByName("enabled")->GetAsBoolean());
  Browser.Type("edUserName", "dave");
  Browser.Click("cbOK");
  EXPECT_EQ(Host().Events, Paths{"added:dave"});
  EXPECT_EQ(TreePaths(*Form().tvUserMembers), (Paths{"alice", "bob", "dave"}));
}

TEST_F(UsersPage, PagesForgetAManagerThatGoesAway) {
  Open();
  Browser.Click("btAddUser");
  auto& editor = Browser.ActiveFormAs<TIWEditUserForm>();
  delete Host().Manager;
  EXPECT_EQ(editor.SecurityManager, nullptr);
  EXPECT_EQ(Form().SecurityManager, nullptr);
  EXPECT_EQ(Host().Dialog->GetSecurityManager(), nullptr);
}

TEST_F(UsersPage, CancelDiscardsTheNewRecordAndRaisesNothing) {
  Open();
  Browser.Click("btAddUser");
  Browser.Type("edUserName", "eve");
  Browser.Click("btCancel");
  EXPECT_EQ(&Browser.ActiveForm(), &Form());
  EXPECT_EQ(UsersData().GetState(), db::TDataSetState::dsBrowse);
  EXPECT_EQ(UsersData().GetRecordCount(), 2);
  EXPECT_TRUE(Host().Events.empty());
}

// Add User fills the enabled column by its type; a column of another type is left alone.
struct EnabledRow {
  const char* Name;
  db::TFieldType Type;
  rtl::Variant Expected;  // Null: left unset
};

class AddUserEnabled : public UsersPage, public ::testing::WithParamInterface<EnabledRow> {};

TEST_P(AddUserEnabled, FollowsTheColumnType) {
  db::TDataSet& users = UsersData();
  users.Close();
  users.GetFieldDefs().Clear();
  users.GetFieldDefs().Add("username", db::TFieldType::ftString);
  users.GetFieldDefs().Add("access_count", db::TFieldType::ftInteger);
  users.GetFieldDefs().Add("created_date", db::TFieldType::ftDate);
  users.GetFieldDefs().Add("enabled", GetParam().Type);
  for (auto set :
       {&core::TzylUserBindary::SetFullNameField, &core::TzylUserBindary::SetPasswordField,
        &core::TzylUserBindary::SetCreatedTimeField, &core::TzylUserBindary::SetLastAccessField}) {
    (Users().*set)("");
  }
  Open();
  Browser.Click("btAddUser");
  ASSERT_EQ(users.GetState(), db::TDataSetState::dsInsert);
  EXPECT_EQ(users.FieldByName("enabled")->GetAsVariant(), GetParam().Expected);
  EXPECT_EQ(users.FieldByName("access_count")->GetAsInteger(), 0);
  EXPECT_EQ(users.FieldByName("created_date")->GetAsDateTime(), rtl::Date());
}

INSTANTIATE_TEST_SUITE_P(
    Types, AddUserEnabled,
    ::testing::Values(EnabledRow{"Boolean", db::TFieldType::ftBoolean, true},
                      EnabledRow{"Text", db::TFieldType::ftString, "T"},
                      EnabledRow{"WideText", db::TFieldType::ftWideString, "T"},
                      EnabledRow{"Integer", db::TFieldType::ftInteger, int64_t{1}},
                      EnabledRow{"Date", db::TFieldType::ftDate, rtl::Variant::Null()}),
    [](const auto& row) { return std::string(row.param.Name); });

struct ForbiddenRow {
  const char* Name;
  void (TzylIWSecurityDlg::*Forbid)(bool);
  const char* Tree;  // whose first item is selected before the click
  void (TIWSecDlgForm::*Handler)(rtl::TObject*);
};

class ForbiddenActions : public UsersPage, public ::testing::WithParamInterface<ForbiddenRow> {
 protected:
  ForbiddenActions() {
    Rows().AddGroup("Staff");
    Rows().AddGroupGrantRow("Staff", "Read");
    Rows().AddMemberRow("alice", "Staff");
  }
};

// A click that reaches the server although its button was disabled changes nothing.
TEST_P(ForbiddenActions, DoNothingOnTheServer) {
  (Host().Dialog->*GetParam().Forbid)(false);
  Open();
  Browser.ClickTreeItem(GetParam().Tree, 0);
  (Form().*GetParam().Handler)(nullptr);
  EXPECT_EQ(&Browser.ActiveForm(), &Form());
  core::TzylGroupBindary& groups = *Host().Manager->GetGroupBindary();
  for (db::TDataSet* table : {&UsersData(), groups.GetDataSet()}) {
    EXPECT_EQ(table->GetState(), db::TDataSetState::dsBrowse);
  }
  EXPECT_EQ(UsersData().GetRecordCount(), 2);
  EXPECT_EQ(groups.GetDataSet()->GetRecordCount(), 1);
  EXPECT_TRUE(Grants().HasGrant("alice", "Read"));
  EXPECT_TRUE(groups.GetGroupPermissions()->HasGrant("Staff", "Read"));
  EXPECT_TRUE(groups.GetGroupMembershipBindary()->LocateKey(rtl::VarArrayOf({"alice", "Staff"})));
  EXPECT_TRUE(Host().Events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ForbiddenActions,
    ::testing::Values(ForbiddenRow{"AddUser", &TzylIWSecurityDlg::SetCanAddUser, "tvUsers",
                                   &TIWSecDlgForm::btAddUserClick},
                      ForbiddenRow{"EditUser", &TzylIWSecurityDlg::SetCanEditUser, "tvUsers",
                                   &TIWSecDlgForm::btEditUserClick},
                      ForbiddenRow{"RemoveUser", &TzylIWSecurityDlg::SetCanDeleteUser, "tvUsers",
                                   &TIWSecDlgForm::btRemoveClick},
                      ForbiddenRow{"AddGroup", &TzylIWSecurityDlg::SetCanAddGroup, "tvGroups",
                                   &TIWSecDlgForm::btAddGroupClick},
                      ForbiddenRow{"EditGroup", &TzylIWSecurityDlg::SetCanEditGroup, "tvGroups",
                                   &TIWSecDlgForm::btEditGroupClick},
                      ForbiddenRow{"RemoveGroup", &TzylIWSecurityDlg::SetCanDeleteGroup, "tvGroups",
                                   &TIWSecDlgForm::btRemovePermGroupClick},
                      ForbiddenRow{"RemoveOnMembership", &TzylIWSecurityDlg::SetCanDeleteUser,
                                   "tvUserMembers", &TIWSecDlgForm::btRemoveMembersClick}),
    [](const auto& row) { return std::string(row.param.Name); });

// The whole round on the embedded SQLite store: what the page did is in the file afterwards.
TEST_F(DialogTest, AnAdministratorsRoundIsStoredInSQLite) {
  core::testing::SQLiteStore store;
  store.Bind(*Host().Manager, Host());
  Rows().AddPermission("Read");
  TIWSecDlgForm& form = OpenDialog();
  Browser.Click("btAddUser");
  Browser.Type("edUserName", "frank");
  Browser.Type("edPassword", core::testing::kGoodPassword);
  Browser.Type("edVerify", core::testing::kGoodPassword);
  Browser.Click("cbOK");
  Browser.ClickTreeItem("tvUsers", 0);
  Browser.ClickTreeItem("tvPermissions", 0);
  Browser.Click("btAddPermisson");
  EXPECT_EQ(form.tvUsers->GetItemCount(), 2);

  db::TSQLiteConnection check(nullptr);
  check.SetDatabaseName(store.Path.string());
  core::TzylSecurityManager reader(nullptr);
  rtl::TComponent owner(nullptr);
  core::BindDefaultStore(reader, check, owner);
  EXPECT_TRUE(reader.GetUserBindary()->GetUserPermissions()->HasGrant("frank", "Read"));
  EXPECT_TRUE(reader.Login("frank", core::testing::kGoodPassword));
}

}  // namespace
}  // namespace secdlg::testing
