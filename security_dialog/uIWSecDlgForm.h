// The security administration page: three tab pages (users with their permissions, groups with
// their permissions, membership), each with two trees and the buttons that act on their
// selections. Every click posts back and runs one handler; the render pass then enables the
// buttons from the remembered selections and the permission flags the dialog handed over.
//
// Tree items are keyed (platform/web/KeyedItems.h): each keeps the plain user, group or
// permission name as its key and shows it escaped, since the names come from people. Handlers
// read names only from keys.
#pragma once
#pragma GCC visibility push(default)

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/SecurityManager.h"
#include "platform/web/Containers.h"
#include "platform/web/Form.h"
#include "platform/web/KeyedItems.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"
#include "security_dialog/SecurityEvents.h"

namespace secdlg {

class TIWEditGroupForm;
class TIWEditUserForm;

enum class TUserState { userEdit, userAdd };
enum class TGroupState { groupEdit, groupAdd };

// The actions the administrator may take; all allowed until the dialog says otherwise.
struct TPermissionFlags {
  bool AddUsers = true;
  bool EditUsers = true;
  bool DeleteUsers = true;
  bool AddGroups = true;
  bool EditGroups = true;
  bool DeleteGroups = true;
};

class TIWSecDlgForm : public web::TIWAppForm {
  RTL_CLASS(TIWSecDlgForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  // --- Controls, bound by name from the form's resource.
  web::TIWRegion* IWRegion2 = nullptr;
  web::TIWImageFile* IWImageFile1 = nullptr;
  web::TIWLabel* lbFormPolicy = nullptr;
  web::TIWRegion* IWRegion1 = nullptr;
  web::TIWTabControl* tabPermissions = nullptr;
  web::TIWTabPage* IWTabControl1Page0 = nullptr;
  web::TIWLabel* lbUsers = nullptr;
  web::TIWTreeView* tvUsers = nullptr;
  web::TIWButton* btAddPermisson = nullptr;
  web::TIWButton* btRemovePermission = nullptr;
  web::TIWLabel* lbPermissions = nullptr;
  web::TIWTreeView* tvPermissions = nullptr;
  web::TIWButton* btAddUser = nullptr;
  web::TIWButton* btEditUser = nullptr;
  web::TIWButton* btRemove = nullptr;
  web::TIWButton* btClose = nullptr;
  web::TIWTabPage* IWTabControl1Page1 = nullptr;
  web::TIWLabel* lbGroups = nullptr;
  web::TIWTreeView* tvGroups = nullptr;
  web::TIWButton* btAddPermGroup = nullptr;
  web::TIWButton* btRemovePermGroup = nullptr;
  web::TIWLabel* IWLabel2 = nullptr;
  web::TIWTreeView* tvPermGroups = nullptr;
  web::TIWButton* btAddGroup = nullptr;
  web::TIWButton* btEditGroup = nullptr;
  web::TIWButton* btRemoveGroup = nullptr;
  web::TIWButton* btCloseGroup = nullptr;
  web::TIWTabPage* IWTabControl1Page2 = nullptr;
  web::TIWLabel* IWLabel1 = nullptr;
  web::TIWTreeView* tvGroupMembers = nullptr;
  web::TIWButton* btAddPermMembers = nullptr;
  web::TIWButton* btRemovePermMembers = nullptr;
  web::TIWLabel* IWLabel3 = nullptr;
  web::TIWTreeView* tvUserMembers = nullptr;
  web::TIWButton* btRemoveMembers = nullptr;
  web::TIWButton* btCloseMembers = nullptr;

  // --- State. The manager is not owned; its removal notice clears the reference.
  rtl::TComponentRef<core::TzylSecurityManager> SecurityManager{this};
  bool IsPostBack = false;
  int tvUsersIndex = -1;
  int tvPermissionsIndex = -1;
  int tvPermGroupsIndex = -1;
  int tvGroupsIndex = -1;
  int tvGroupMembersIndex = -1;
  int tvUserMembersIndex = -1;

  // --- Outgoing events, raised with the form as sender.
  const TzylUserEvent& GetOnUserAdded() const { return FOnUserAdded; }
  void SetOnUserAdded(const TzylUserEvent& value) { FOnUserAdded = value; }
  const TzylUserEvent& GetOnUserDeleted() const { return FOnUserDeleted; }
  void SetOnUserDeleted(const TzylUserEvent& value) { FOnUserDeleted = value; }
  const TzylUserEvent& GetOnUserEdited() const { return FOnUserEdited; }
  void SetOnUserEdited(const TzylUserEvent& value) { FOnUserEdited = value; }
  const TzylGroupEvent& GetOnGroupAdded() const { return FOnGroupAdded; }
  void SetOnGroupAdded(const TzylGroupEvent& value) { FOnGroupAdded = value; }
  const TzylGroupEvent& GetOnGroupDeleted() const { return FOnGroupDeleted; }
  void SetOnGroupDeleted(const TzylGroupEvent& value) { FOnGroupDeleted = value; }
  const TzylGroupEvent& GetOnGroupEdited() const { return FOnGroupEdited; }
  void SetOnGroupEdited(const TzylGroupEvent& value) { FOnGroupEdited = value; }

  // Kept for the whole life of the page: a handler whose action a flag forbids does nothing,
  // whatever the browser sent.
  const TPermissionFlags& GetPermissionFlags() const { return FFlags; }
  void SetPermissionFlags(const TPermissionFlags& value) { FFlags = value; }

  // --- Events of the form and its controls.
  void IWAppFormCreate(rtl::TObject* Sender);
  void IWAppFormRender(rtl::TObject* Sender);
  void tvUsersTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void tvPermissionsTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void tvPermGroupsTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void tvGroupsTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void tvGroupMembersTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void tvUserMembersTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void btCloseClick(rtl::TObject* Sender);

  // Users page.
  void RefreshUsers();
  void RefreshPermissions();
  void btAddUserClick(rtl::TObject* Sender);
  void btEditUserClick(rtl::TObject* Sender);
  void btRemoveClick(rtl::TObject* Sender);
  void btAddPermissonClick(rtl::TObject* Sender);
  void btRemovePermissionClick(rtl::TObject* Sender);
  void RefreshFromUserSubForm(rtl::TObject* Sender, std::string UserName);

  // Groups page.
  void RefreshGroups();
  void btAddGroupClick(rtl::TObject* Sender);
  void btEditGroupClick(rtl::TObject* Sender);
  void btRemovePermGroupClick(rtl::TObject* Sender);
  void btAddPermGroupClick(rtl::TObject* Sender);
  void RefreshFromGroupSubForm(rtl::TObject* Sender, std::string GroupName);

  // Membership page.
  void RefreshMembership();
  void btAddPermMembersClick(rtl::TObject* Sender);
  void btRemovePermMembersClick(rtl::TObject* Sender);
  void btRemoveMembersClick(rtl::TObject* Sender);

 private:
  // Appends a keyed item (web::AddKeyedItem) named after the tree and its index; `withChildren`
  // gives it the picture for every state, otherwise for the childless state only.
  static web::TIWTreeViewItem* AddItem(web::TIWTreeView& tree, web::TIWTreeViewItem* parent,
                                       const std::string& key, const std::string& imageURL,
                                       bool withChildren);
  // The rebuild rule: the tree loses its items and its selection.
  static void ClearTree(web::TIWTreeView& tree, int& rememberedIndex);
  // The selection mechanism shared by the six trees.
  static void SelectItem(web::TIWTreeView& tree, int& rememberedIndex,
                         web::TIWTreeViewItem& clicked);
  // The edit handlers trust the remembered index: its item becomes the tree's selected item, which
  // is returned (null for none).
  static web::TIWTreeViewItem* SelectRemembered(web::TIWTreeView& tree, int rememberedIndex);
  // Render steps: one tree's remove and edit buttons from its remembered selection.
  static void EnableTreeButtons(web::TIWTreeView& tree, int rememberedIndex,
                                web::TIWButton& removeRoot, bool mayRemoveRoot,
                                web::TIWButton& removeChild, web::TIWButton& edit, bool mayEdit);

  // A tree of holders (users or groups) with children under them, the form's remembered selection
  // of it, and the bindary of the holders' table.
  struct THolderPane {
    web::TIWTreeView& Tree;
    int& Index;
    core::TzylBindary& Holders;
  };
  // A page's holders with their grants, and the Membership page's list of the same holders, which
  // is rebuilt with them.
  struct TGrantPane : THolderPane {
    const std::string& HolderName;  // the holders' name column
    const std::string& HolderImage;
    core::TzylAccessBindary& Grants;
    const std::string& GrantHolder;  // the grants' column naming the holder
    web::TIWTreeView& List;
    int& ListIndex;
    bool ListHasChildren;  // groups show their members there, users nothing
  };
  TGrantPane UsersPane();
  TGrantPane GroupsPane();
  THolderPane MembershipPane();
  // The manager every handler works through; raises rtl::Exception when there is none.
  core::TzylSecurityManager& Manager() const;

  // What goes under each holder of a tree, keyed by the holder's exact name.
  using TChildrenByHolder = std::unordered_map<std::string, std::vector<std::string>>;
  // Builds the holder level of a tree with its children: `nextHolder` gives each holder's root
  // item in turn (adding it, or taking one the tree has) and null after the last; under each root
  // go the children `children` lists for its key, in that order.
  static void BuildHolderTree(web::TIWTreeView& tree,
                              const std::function<web::TIWTreeViewItem*()>& nextHolder,
                              const TChildrenByHolder& children, const std::string& childImage);
  // Both trees of a grant pane from the holders' table and one pass over the grants: the grants
  // keep the table's order and its duplicates. The data sets are left at their end.
  static void RebuildGrantPane(const TGrantPane& pane);
  // The members of each group in the order of the users list, each stored pair once; every user
  // of a shared name is listed. Pairs whose user is not listed are left out.
  TChildrenByHolder MembersByGroup();

  // The user editor, bound (BindUserEditor) to the users table.
  std::unique_ptr<TIWEditUserForm> CreateUserEditor();
  // The values Add User gives a new user record, each for a column that is named.
  void FillNewUser(db::TDataSet& users) const;
  // The group editor, bound (BindGroupEditor) to the groups table and reporting to
  // RefreshFromGroupSubForm.
  std::unique_ptr<TIWEditGroupForm> CreateGroupEditor();

  // Children of holders, the same on the three pages.
  // Puts the item selected in `candidates` under the selected holder (or the holder of a selected
  // child) when the holder still exists and `store` stores the pair; the new item comes last.
  static void AddUnderSelectedHolder(
      const THolderPane& pane, const web::TIWTreeView& candidates,
      const std::function<bool(const std::string& holder, const std::string& child)>& store,
      const std::string& childImage);
  // Grants the permission selected in `permissions` to the selected holder, as above.
  static void GrantSelected(const TGrantPane& pane, const web::TIWTreeView& permissions);
  // Revokes the selected grant and takes it out of the tree.
  static void RevokeSelected(const TGrantPane& pane);
  // Revokes from `holder` every permission whose key the pane's tree shows, ignoring the results,
  // then deletes the holder's record and, when there was one, raises `deleted` (user and group
  // events are of one type). All of it is one removal (`removal`: the holder), which the manager
  // may refuse before anything is written. The remembered selection is forgotten; the caller
  // rebuilds.
  void RemoveHolder(const TGrantPane& pane, const std::string& holder,
                    const core::TStoreRemoval& removal, const TzylUserEvent& deleted);
  // The permissions `holder` is granted in the pane's grants table, each with the number of its
  // grant rows. The data set is left at its end.
  static std::vector<std::pair<std::string, int>> GrantsOf(const TGrantPane& pane,
                                                           const std::string& holder);
  // Deletes the record of that key; whether there was one.
  static bool DeleteByKey(core::TzylBindary& bindary, const std::string& key);

  TUserState FUserState = TUserState::userEdit;
  TGroupState FGroupState = TGroupState::groupEdit;
  TzylUserEvent FOnUserAdded;
  TzylUserEvent FOnUserDeleted;
  TzylUserEvent FOnUserEdited;
  TzylGroupEvent FOnGroupAdded;
  TzylGroupEvent FOnGroupDeleted;
  TzylGroupEvent FOnGroupEdited;
  TPermissionFlags FFlags;
};

// What Add User and Edit User bind the user editor to: each of its data-aware controls to its
// column of the users table, dsUsers to the users data set, and its SecurityManager to the
// manager of the users table.
void BindUserEditor(TIWEditUserForm& editor, const core::TzylUserBindary& users);
// What Add Group and Edit Group bind the group editor to: its two edits to the groups table's name
// and description columns, dsGroups to the groups data set, and its SecurityManager to the
// manager of the groups table.
void BindGroupEditor(TIWEditGroupForm& editor, const core::TzylGroupBindary& groups);

}  // namespace secdlg

#pragma GCC visibility pop
