// The Groups and Membership pages: groups listed with their grants and with their members (in the
// order of the users list), added and edited through the group editor, removed with their grants;
// group permissions granted and revoked; users put into groups, taken out, and removed from the
// store. On the in-memory store, which keeps the rows a removed user or group leaves behind.
#include "security_dialog/tests/HostForm.h"
#include "security_dialog/uIWEditGroupForm.h"

namespace secdlg::testing {
namespace {

// Items of the trees right after opening.
struct GroupsTree {  // tvGroups
  static constexpr int Editors = 0;
  static constexpr int EditorsWrite = 1;
  static constexpr int Readers = 2;
  static constexpr int ReadersRead = 3;
};
struct MembersTree {  // tvGroupMembers: the groups first, then each group's members
  static constexpr int Editors = 0;
  static constexpr int Readers = 1;
  static constexpr int EditorsAlice = 2;
  static constexpr int ReadersBob = 4;
};
struct UsersList {  // tvUserMembers
  static constexpr int Alice = 0;
  static constexpr int Carol = 2;
};

class GroupPages : public DialogTest {
 protected:
  GroupPages() {
    for (const char* user : {"alice", "bob", "carol"}) {
      Rows().AddUser(user);
    }
    for (const char* permission : {"Read", "Write", "Publish"}) {
      Rows().AddPermission(permission);
    }
    Rows().AddGrantRow("carol", "Read");
    Rows().AddGroup("Editors");
    Rows().AddGroup("Readers");
    Rows().AddGroupGrantRow("Editors", "Write");
    Rows().AddGroupGrantRow("Readers", "Read");
    Rows().AddMemberRow("carol", "Editors");
    Rows().AddMemberRow("alice", "Editors");
    Rows().AddMemberRow("bob", "Readers");
  }
  TIWSecDlgForm& Form() { return *FForm; }
  // Opens the administration page on tab `page` (1 Groups, 2 Membership).
  void Open(int page) {
    FForm = &OpenDialog();
    Browser.SelectTab("tabPermissions", page);
  }
  core::TzylGroupBindary& Groups() { return *Host().Manager->GetGroupBindary(); }
  core::TzylGroupAccessBindary& Grants() { return *Groups().GetGroupPermissions(); }
  db::TDataSet& GroupsData() { return *Groups().GetDataSet(); }
  core::TzylGroupMembershipBindary& Members() { return *Groups().GetGroupMembershipBindary(); }
  bool IsMember(const std::string& user, const std::string& group) {
    return Members().LocateKey(rtl::VarArrayOf({user, group}));
  }

 private:
  TIWSecDlgForm* FForm = nullptr;
};

constexpr int kGroupsTab = 1;
constexpr int kMembershipTab = 2;

// --- Groups page

TEST_F(GroupPages, ShowsEachGroupWithItsGrantsAndPictures) {
  Open(kGroupsTab);
  EXPECT_EQ(TreePaths(*Form().tvGroups),
            (Paths{"Editors", "Editors/Write", "Readers", "Readers/Read"}));
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers),
            (Paths{"Editors", "Readers", "Editors/alice", "Editors/carol", "Readers/bob"}));
  EXPECT_EQ(TreePaths(*Form().tvPermGroups), (Paths{"Read", "Write", "Publish"}));
  const web::TIWTreeViewItem& editors = *Form().tvGroups->GetItem(GroupsTree::Editors);
  EXPECT_EQ(editors.GetName(), "tvGroups0");
  const web::TIWTreeViewItem& grant = *Form().tvGroups->GetItem(GroupsTree::EditorsWrite);
  EXPECT_EQ(grant.GetName(), "tvGroups1");
  const web::TIWTreeViewItem* memberPageEditors =
      Form().tvGroupMembers->GetItem(MembersTree::Editors);
  for (const web::TIWTreeViewItem* group : {&editors, memberPageEditors}) {
    for (auto state : {web::TIWTreeImageState::Collapsed, web::TIWTreeImageState::Expanded,
                       web::TIWTreeImageState::Childless}) {
      EXPECT_EQ(group->GetImageURL(state), "/files/groups.gif");
    }
  }
  EXPECT_EQ(grant.GetImageURL(web::TIWTreeImageState::Childless), "/files/permission.gif");
  EXPECT_EQ(grant.GetImageURL(web::TIWTreeImageState::Expanded), "");
  const web::TIWTreeViewItem& member = *Form().tvGroupMembers->GetItem(MembersTree::EditorsAlice);
  EXPECT_EQ(member.GetImageURL(web::TIWTreeImageState::Childless), "/files/user.gif");
  EXPECT_EQ(member.GetImageURL(web::TIWTreeImageState::Collapsed), "");
  EXPECT_TRUE(GroupsData().GetEof());  // both data sets are left at their end
  EXPECT_TRUE(Grants().GetDataSet()->GetEof());
}

TEST_F(GroupPages, AddGroupOpensTheEditorOnANewRecordAndOkReportsTheTypedName) {
  Open(kGroupsTab);
  Browser.Click("btAddGroup");
  auto& editor = Browser.ActiveFormAs<TIWEditGroupForm>();
  EXPECT_EQ(editor.dsGroups->GetDataSet(), &GroupsData());
  EXPECT_EQ(editor.edGroupName->GetDataField(), "name");
  EXPECT_EQ(editor.edGroupDescription->GetDataField(), "description");
  ASSERT_EQ(GroupsData().GetState(), db::TDataSetState::dsInsert);
  Browser.Type("edGroupName", "Writers");
  Browser.Type("edGroupDescription", "Those who write");
  Browser.Click("cbOK");
  EXPECT_EQ(&Browser.ActiveForm(), &Form());
  EXPECT_EQ(Host().Events, Paths{"group added:Writers"});
  ASSERT_TRUE(Groups().LocateKey("Writers"));
  EXPECT_EQ(GroupsData().FieldByName("description")->GetAsString(), "Those who write");
  EXPECT_EQ(TreePaths(*Form().tvGroups),
            (Paths{"Editors", "Editors/Write", "Readers", "Readers/Read", "Writers"}));
  // The Membership page shows every group's members again.
  EXPECT_EQ(
      TreePaths(*Form().tvGroupMembers),
      (Paths{"Editors", "Readers", "Writers", "Editors/alice", "Editors/carol", "Readers/bob"}));
}

TEST_F(GroupPages, CancelAfterAddGroupDiscardsTheRecordAndRebuildsNothing) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::Readers);
  Browser.Click("btAddGroup");
  Browser.Type("edGroupName", "Writers");
  Browser.Click("btCancel");
  EXPECT_EQ(&Browser.ActiveForm(), &Form());
  EXPECT_EQ(GroupsData().GetState(), db::TDataSetState::dsBrowse);
  EXPECT_EQ(GroupsData().GetRecordCount(), 2);
  EXPECT_TRUE(Host().Events.empty());
  EXPECT_EQ(Form().tvGroupsIndex, GroupsTree::Readers);  // not rebuilt: the selection stays
}

TEST_F(GroupPages, EditGroupOpensTheEditorOnTheSelectedGroupAndReportsTheNewName) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::Readers);
  Browser.Click("btEditGroup");
  Browser.ActiveFormAs<TIWEditGroupForm>();
  ASSERT_EQ(GroupsData().GetState(), db::TDataSetState::dsEdit);
  EXPECT_EQ(Browser.FieldValue("edGroupName"), "Readers");
  Browser.Type("edGroupName", "Viewers");
  Browser.Click("cbOK");
  EXPECT_EQ(Host().Events, Paths{"group edited:Viewers"});
  EXPECT_TRUE(Groups().LocateKey("Viewers"));
  EXPECT_FALSE(Groups().LocateKey("Readers"));
  EXPECT_EQ(TreePaths(*Form().tvGroups), (Paths{"Editors", "Editors/Write", "Viewers"}));
  EXPECT_EQ(Form().tvGroupsIndex, -1);
}

TEST_F(GroupPages, EditGroupWithAPermissionSelectedDoesNothing) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::EditorsWrite);
  ASSERT_TRUE(Browser.IsEnabled("btEditGroup"));
  Browser.Click("btEditGroup");
  EXPECT_EQ(&Browser.ActiveForm(), &Form());
  EXPECT_EQ(GroupsData().GetState(), db::TDataSetState::dsBrowse);
}

struct GrantRow {
  const char* Name;
  int Selected;  // the item of tvGroups selected before the grant
};

class GroupGrant : public GroupPages, public ::testing::WithParamInterface<GrantRow> {};

// A selected grant stands for its group; the new grant is its group's last child.
TEST_P(GroupGrant, GoesToTheGroupOfTheSelectionAndIsShownLast) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GetParam().Selected);
  Browser.ClickTreeItem("tvPermGroups", 2);  // Publish
  Browser.Click("btAddPermGroup");
  EXPECT_TRUE(Grants().HasGrant("Editors", "Publish"));
  EXPECT_EQ(TreePaths(*Form().tvGroups),
            (Paths{"Editors", "Editors/Write", "Readers", "Readers/Read", "Editors/Publish"}));
  EXPECT_EQ(Form().tvGroupsIndex, GetParam().Selected);  // the selection stays
  EXPECT_EQ(Form().tvGroups->GetSelectedItem(), Form().tvGroups->GetItem(GetParam().Selected));

  Browser.Click("btAddPermGroup");  // the store refuses the existing grant: no second child
  EXPECT_EQ(Form().tvGroups->GetItemCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(Selection, GroupGrant,
                         ::testing::Values(GrantRow{"Group", GroupsTree::Editors},
                                           GrantRow{"ItsPermission", GroupsTree::EditorsWrite}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(GroupPages, AGrantToAGroupRemovedMeanwhileAddsNothing) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::Readers);
  Browser.ClickTreeItem("tvPermGroups", 2);
  ASSERT_TRUE(Groups().LocateKey("Readers"));
  GroupsData().Delete();  // meanwhile, elsewhere
  Browser.Click("btAddPermGroup");
  EXPECT_FALSE(Grants().HasGrant("Readers", "Publish"));
  EXPECT_EQ(Form().tvGroups->GetItemCount(), 4);
}

TEST_F(GroupPages, RemovePermissionTakesOutOnlyThatItem) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvPermGroups", 0);
  Browser.ClickTreeItem("tvGroups", GroupsTree::ReadersRead);
  Browser.Click("btRemovePermGroup");
  EXPECT_EQ(Browser.Confirmations().back(),
            "Are you sure you want to remove the selected Permission?");
  EXPECT_EQ(TreePaths(*Form().tvGroups), (Paths{"Editors", "Editors/Write", "Readers"}));
  EXPECT_FALSE(Grants().HasGrant("Readers", "Read"));
  EXPECT_EQ(GroupsData().GetRecordCount(), 2);
  EXPECT_EQ(Form().tvGroupsIndex, -1);
  EXPECT_EQ(Form().tvGroups->GetSelectedItem(), nullptr);
  EXPECT_EQ(Form().tvPermGroupsIndex, 0);  // the other tree keeps its selection
  EXPECT_TRUE(Host().Events.empty());
}

TEST_F(GroupPages, RemoveGroupRevokesItsGrantsDeletesItAndTellsTheHostOnce) {
  Rows().AddGroupGrantRow("Editors", "Read");
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::Editors);
  Browser.Click("btRemoveGroup");
  EXPECT_EQ(Browser.Confirmations().back(), "Are you sure you want to remove the selected Group?");
  EXPECT_EQ(Host().Events, Paths{"group deleted:Editors"});
  EXPECT_FALSE(Groups().LocateKey("Editors"));
  EXPECT_FALSE(Grants().HasGrant("Editors", "Write"));
  EXPECT_FALSE(Grants().HasGrant("Editors", "Read"));
  EXPECT_TRUE(Grants().HasGrant("Readers", "Read"));
  EXPECT_EQ(TreePaths(*Form().tvGroups), (Paths{"Readers", "Readers/Read"}));
  // The membership row stays but is no longer shown, since its group is not listed.
  EXPECT_EQ(Members().GetDataSet()->GetRecordCount(), 3);
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers), (Paths{"Readers", "Readers/bob"}));
  EXPECT_EQ(Form().tvGroupsIndex, -1);
}

TEST_F(GroupPages, RemovingAGroupRemovedMeanwhileRevokesItsShownGrantsAndRaisesNothing) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::Editors);
  ASSERT_TRUE(Groups().LocateKey("Editors"));
  GroupsData().Delete();  // another session removed the group; its grant row is left
  Browser.Click("btRemoveGroup");
  EXPECT_TRUE(Host().Events.empty());
  EXPECT_FALSE(Grants().HasGrant("Editors", "Write"));
  EXPECT_EQ(GroupsData().GetRecordCount(), 1);
  EXPECT_EQ(TreePaths(*Form().tvGroups), (Paths{"Readers", "Readers/Read"}));
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers), (Paths{"Readers", "Readers/bob"}));
}

// The two remove buttons share a handler: the selected item decides, whichever one arrives.
TEST_F(GroupPages, TheSelectedItemDecidesWhatRemoveDoes) {
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::ReadersRead);
  Form().btRemovePermGroupClick(Form().btRemoveGroup);
  EXPECT_FALSE(Grants().HasGrant("Readers", "Read"));
  EXPECT_TRUE(Groups().LocateKey("Readers"));
  EXPECT_EQ(TreePaths(*Form().tvGroups), (Paths{"Editors", "Editors/Write", "Readers"}));

  Form().tvGroups->SetSelectedItem(Form().tvGroups->GetItem(GroupsTree::Editors));
  Form().btRemovePermGroupClick(Form().btRemovePermGroup);
  EXPECT_FALSE(Groups().LocateKey("Editors"));
  EXPECT_EQ(Host().Events, Paths{"group deleted:Editors"});

  Form().btRemovePermGroupClick(Form().btRemoveGroup);  // nothing selected after the rebuild
  EXPECT_EQ(GroupsData().GetRecordCount(), 1);
}

// Granting and revoking group permissions are governed by no flag.
TEST_F(GroupPages, WithoutTheGroupFlagsGrantsAreStillGrantedAndRevoked) {
  Host().Dialog->SetCanDeleteGroup(false);
  Host().Dialog->SetCanEditGroup(false);
  Open(kGroupsTab);
  Browser.ClickTreeItem("tvGroups", GroupsTree::Readers);
  Browser.ClickTreeItem("tvPermGroups", 1);  // Write
  Browser.Click("btAddPermGroup");
  EXPECT_TRUE(Grants().HasGrant("Readers", "Write"));
  Browser.ClickTreeItem("tvGroups", GroupsTree::ReadersRead);
  Browser.Click("btRemovePermGroup");
  EXPECT_FALSE(Grants().HasGrant("Readers", "Read"));
  EXPECT_EQ(TreePaths(*Form().tvGroups),
            (Paths{"Editors", "Editors/Write", "Readers", "Readers/Write"}));
}

TEST_F(GroupPages, NamesAreShownEscapedAndLookedUpByTheirKeys) {
  const std::string hostile = "<b>R&D</b>";
  Rows().AddGroup(hostile);
  Rows().AddGroupGrantRow(hostile, "Read");
  Open(kGroupsTab);
  EXPECT_EQ(Browser.Html().find("<b>R&D"), std::string::npos);
  EXPECT_NE(Browser.Html().find("&lt;b&gt;R&amp;D&lt;/b&gt;"), std::string::npos);
  Browser.ClickTreeItem("tvGroups", 5);  // its grant
  Browser.Click("btRemovePermGroup");
  EXPECT_FALSE(Grants().HasGrant(hostile, "Read"));
  Browser.ClickTreeItem("tvGroups", 4);
  Browser.Click("btRemoveGroup");
  EXPECT_EQ(Host().Events, Paths{"group deleted:" + hostile});
}

// --- Membership page

TEST_F(GroupPages, ListsTheMembersOfEachGroupInTheOrderOfTheUsersList) {
  Open(kMembershipTab);
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers),
            (Paths{"Editors", "Readers", "Editors/alice", "Editors/carol", "Readers/bob"}));
  EXPECT_EQ(TreePaths(*Form().tvUserMembers), (Paths{"alice", "bob", "carol"}));
  EXPECT_EQ(Form().tvGroupMembers->GetItem(MembersTree::EditorsAlice)->GetName(),
            "tvGroupMembers2");
}

struct AddMemberRow {
  const char* Name;
  int Selected;  // the item of tvGroupMembers selected before the add
};

class AddMember : public GroupPages, public ::testing::WithParamInterface<AddMemberRow> {};

// A selected member stands for its group. The new member comes last until the next rebuild puts
// it in its place in the users order.
TEST_P(AddMember, GoesIntoTheGroupOfTheSelectionLastUntilTheNextRebuild) {
  Open(kMembershipTab);
  Browser.ClickTreeItem("tvGroupMembers", GetParam().Selected);
  Browser.ClickTreeItem("tvUserMembers", UsersList::Alice);
  Browser.Click("btAddPermMembers");
  EXPECT_TRUE(IsMember("alice", "Readers"));
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers),
            (Paths{"Editors", "Readers", "Editors/alice", "Editors/carol", "Readers/bob",
                   "Readers/alice"}));
  EXPECT_EQ(Form().tvGroupMembersIndex, GetParam().Selected);  // both selections stay
  EXPECT_EQ(Form().tvUserMembersIndex, UsersList::Alice);

  Browser.Click("btAddPermMembers");  // the store refuses the existing membership
  EXPECT_EQ(Form().tvGroupMembers->GetItemCount(), 6);

  Form().RefreshGroups();
  Form().RefreshMembership();
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers),
            (Paths{"Editors", "Readers", "Editors/alice", "Editors/carol", "Readers/alice",
                   "Readers/bob"}));
}

INSTANTIATE_TEST_SUITE_P(Selection, AddMember,
                         ::testing::Values(AddMemberRow{"Group", MembersTree::Readers},
                                           AddMemberRow{"Member", MembersTree::ReadersBob}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(GroupPages, AddUserToAGroupRemovedMeanwhileAddsNothing) {
  Open(kMembershipTab);
  Browser.ClickTreeItem("tvGroupMembers", MembersTree::Readers);
  Browser.ClickTreeItem("tvUserMembers", UsersList::Alice);
  ASSERT_TRUE(Host().Manager->GetGroupBindary()->LocateKey("Readers"));
  Host().Manager->GetGroupBindary()->GetDataSet()->Delete();
  Browser.Click("btAddPermMembers");
  EXPECT_FALSE(IsMember("alice", "Readers"));
  EXPECT_EQ(Form().tvGroupMembers->GetItemCount(), 5);
}

TEST_F(GroupPages, RemoveUserTakesTheMemberOutAndRebuildsBothGroupTrees) {
  Open(kMembershipTab);
  Browser.ClickTreeItem("tvGroupMembers", MembersTree::EditorsAlice);
  Browser.Click("btRemovePermMembers");
  EXPECT_EQ(Browser.Confirmations().back(), "Are you sure you want to remove the selected User?");
  EXPECT_FALSE(IsMember("alice", "Editors"));
  EXPECT_TRUE(Host().Manager->GetUserBindary()->LocateKey("alice"));  // the user stays
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers),
            (Paths{"Editors", "Readers", "Editors/carol", "Readers/bob"}));
  EXPECT_EQ(Form().tvGroupMembersIndex, -1);
  EXPECT_EQ(Form().tvGroupMembers->GetSelectedItem(), nullptr);
  EXPECT_TRUE(Host().Events.empty());
}

TEST_F(GroupPages, RemoveUserRebuildsEvenWhenThereWasNothingToRemove) {
  Open(kMembershipTab);
  Browser.ClickTreeItem("tvGroupMembers", MembersTree::EditorsAlice);
  ASSERT_TRUE(IsMember("alice", "Editors"));
  Members().GetDataSet()->Delete();  // meanwhile, elsewhere
  Rows().AddMemberRow("bob", "Editors");
  Browser.Click("btRemovePermMembers");
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers),
            (Paths{"Editors", "Readers", "Editors/bob", "Editors/carol", "Readers/bob"}));
}

TEST_F(GroupPages, RemoveUserWithAGroupSelectedDoesNothing) {
  Open(kMembershipTab);
  Browser.ClickTreeItem("tvGroupMembers", MembersTree::Editors);
  ASSERT_TRUE(Browser.IsEnabled("btRemovePermMembers"));
  Browser.Click("btRemovePermMembers");
  EXPECT_EQ(Members().GetDataSet()->GetRecordCount(), 3);
  EXPECT_EQ(Form().tvGroupMembersIndex, MembersTree::Editors);  // not rebuilt
}

// Remove deletes the user record alone: the user's grant and membership rows stay stored.
TEST_F(GroupPages, RemoveDeletesTheUserFromEveryListAndRaisesNothing) {
  Open(kMembershipTab);
  Browser.ClickTreeItem("tvUserMembers", UsersList::Carol);
  Browser.Click("btRemoveMembers");
  EXPECT_EQ(Browser.Confirmations().back(), "Are you sure you want to remove the selected User?");
  EXPECT_FALSE(Host().Manager->GetUserBindary()->LocateKey("carol"));
  EXPECT_EQ(TreePaths(*Form().tvUsers), (Paths{"alice", "bob"}));
  EXPECT_EQ(TreePaths(*Form().tvUserMembers), (Paths{"alice", "bob"}));
  EXPECT_EQ(TreePaths(*Form().tvGroupMembers),
            (Paths{"Editors", "Readers", "Editors/alice", "Readers/bob"}));
  EXPECT_TRUE(IsMember("carol", "Editors"));
  EXPECT_TRUE(Host().Manager->GetUserBindary()->GetUserPermissions()->HasGrant("carol", "Read"));
  EXPECT_TRUE(Host().Events.empty());
  EXPECT_EQ(Form().tvUserMembersIndex, -1);
}

TEST_F(GroupPages, RemoveOfAUserRemovedMeanwhileDeletesNothingElse) {
  Open(kMembershipTab);
  Browser.ClickTreeItem("tvUserMembers", UsersList::Carol);
  Browser.ClickTreeItem("tvGroupMembers", MembersTree::EditorsAlice);
  ASSERT_TRUE(Host().Manager->GetUserBindary()->LocateKey("carol"));
  Host().Manager->GetUserBindary()->GetDataSet()->Delete();
  Browser.Click("btRemoveMembers");
  EXPECT_EQ(Host().Manager->GetUserBindary()->GetDataSet()->GetRecordCount(), 2);
  EXPECT_EQ(Form().tvGroupMembersIndex, MembersTree::EditorsAlice);  // nothing rebuilt
}

}  // namespace
}  // namespace secdlg::testing
