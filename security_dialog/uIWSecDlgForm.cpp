// The security administration page: creation, the render pass, the selection mechanism of its
// six trees, and the handlers of its three tab pages.
#include "security_dialog/uIWSecDlgForm.h"

#include <algorithm>
#include <utility>

#include "core/RequireManager.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/InternalFiles.h"
#include "platform/web/KeyedItems.h"
#include "platform/web/Session.h"
#include "security_dialog/uIWEditGroupForm.h"
#include "security_dialog/uIWEditUserForm.h"

namespace secdlg {
namespace {

// Strings rather than literals: every item copies its picture's URL, and a string copies without
// measuring itself first.
const std::string kUserImage = "/files/user.gif";
const std::string kGroupsImage = "/files/groups.gif";
const std::string kPermissionImage = "/files/permission.gif";

}  // namespace

const rtl::TClassInfo& TIWSecDlgForm::StaticClassInfo() {
  using T = TIWSecDlgForm;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, web::TIWAppForm>("TIWSecDlgForm")
          .Field("IWRegion2", &T::IWRegion2)
          .Field("IWImageFile1", &T::IWImageFile1)
          .Field("lbFormPolicy", &T::lbFormPolicy)
          .Field("IWRegion1", &T::IWRegion1)
          .Field("tabPermissions", &T::tabPermissions)
          .Field("IWTabControl1Page0", &T::IWTabControl1Page0)
          .Field("lbUsers", &T::lbUsers)
          .Field("tvUsers", &T::tvUsers)
          .Field("btAddPermisson", &T::btAddPermisson)
          .Field("btRemovePermission", &T::btRemovePermission)
          .Field("lbPermissions", &T::lbPermissions)
          .Field("tvPermissions", &T::tvPermissions)
          .Field("btAddUser", &T::btAddUser)
          .Field("btEditUser", &T::btEditUser)
          .Field("btRemove", &T::btRemove)
          .Field("btClose", &T::btClose)
          .Field("IWTabControl1Page1", &T::IWTabControl1Page1)
          .Field("lbGroups", &T::lbGroups)
          .Field("tvGroups", &T::tvGroups)
          .Field("btAddPermGroup", &T::btAddPermGroup)
          .Field("btRemovePermGroup", &T::btRemovePermGroup)
          .Field("IWLabel2", &T::IWLabel2)
          .Field("tvPermGroups", &T::tvPermGroups)
          .Field("btAddGroup", &T::btAddGroup)
          .Field("btEditGroup", &T::btEditGroup)
          .Field("btRemoveGroup", &T::btRemoveGroup)
          .Field("btCloseGroup", &T::btCloseGroup)
          .Field("IWTabControl1Page2", &T::IWTabControl1Page2)
          .Field("IWLabel1", &T::IWLabel1)
          .Field("tvGroupMembers", &T::tvGroupMembers)
          .Field("btAddPermMembers", &T::btAddPermMembers)
          .Field("btRemovePermMembers", &T::btRemovePermMembers)
          .Field("IWLabel3", &T::IWLabel3)
          .Field("tvUserMembers", &T::tvUserMembers)
          .Field("btRemoveMembers", &T::btRemoveMembers)
          .Field("btCloseMembers", &T::btCloseMembers)
          .Method("IWAppFormCreate", &T::IWAppFormCreate)
          .Method("IWAppFormRender", &T::IWAppFormRender)
          .Method("tvUsersTreeItemClick", &T::tvUsersTreeItemClick)
          .Method("tvPermissionsTreeItemClick", &T::tvPermissionsTreeItemClick)
          .Method("tvPermGroupsTreeItemClick", &T::tvPermGroupsTreeItemClick)
          .Method("tvGroupsTreeItemClick", &T::tvGroupsTreeItemClick)
          .Method("tvGroupMembersTreeItemClick", &T::tvGroupMembersTreeItemClick)
          .Method("tvUserMembersTreeItemClick", &T::tvUserMembersTreeItemClick)
          .Method("btCloseClick", &T::btCloseClick)
          .Method("RefreshUsers", &T::RefreshUsers)
          .Method("RefreshPermissions", &T::RefreshPermissions)
          .Method("RefreshGroups", &T::RefreshGroups)
          .Method("RefreshMembership", &T::RefreshMembership)
          .Method("btAddUserClick", &T::btAddUserClick)
          .Method("btEditUserClick", &T::btEditUserClick)
          .Method("btRemoveClick", &T::btRemoveClick)
          .Method("btAddPermissonClick", &T::btAddPermissonClick)
          .Method("btRemovePermissionClick", &T::btRemovePermissionClick)
          .Method("btAddGroupClick", &T::btAddGroupClick)
          .Method("btEditGroupClick", &T::btEditGroupClick)
          .Method("btRemovePermGroupClick", &T::btRemovePermGroupClick)
          .Method("btAddPermGroupClick", &T::btAddPermGroupClick)
          .Method("btAddPermMembersClick", &T::btAddPermMembersClick)
          .Method("btRemovePermMembersClick", &T::btRemovePermMembersClick)
          .Method("btRemoveMembersClick", &T::btRemoveMembersClick)
          .Method("RefreshFromUserSubForm", &T::RefreshFromUserSubForm)
          .Method("RefreshFromGroupSubForm", &T::RefreshFromGroupSubForm);
  return info;
}

// --- Creation and rendering

void TIWSecDlgForm::IWAppFormCreate(rtl::TObject*) {
  tabPermissions->SetActivePage(0);
  IsPostBack = false;
  tvUsersIndex = tvPermissionsIndex = tvPermGroupsIndex = -1;
  tvGroupsIndex = tvGroupMembersIndex = tvUserMembersIndex = -1;
  web::gInternalFiles.Add("IW_GFX_user", kUserImage);
  web::gInternalFiles.Add("IW_GFX_groups", kGroupsImage);
  web::gInternalFiles.Add("IW_GFX_permission", kPermissionImage);
  web::gInternalFiles.Add("IW_GFX_userpermission", "/files/userpermission.gif");
}

void TIWSecDlgForm::IWAppFormRender(rtl::TObject*) {
  if (!IsPostBack) {
    RefreshUsers();
    RefreshGroups();
    RefreshPermissions();
    RefreshMembership();
    IsPostBack = true;
  }
  EnableTreeButtons(*tvUsers, tvUsersIndex, *btRemove, FFlags.DeleteUsers, *btRemovePermission,
                    *btEditUser, FFlags.EditUsers);
  btAddPermisson->SetEnabled(tvPermissionsIndex >= 0 && tvUsersIndex >= 0);
  EnableTreeButtons(*tvGroups, tvGroupsIndex, *btRemoveGroup, FFlags.DeleteGroups,
                    *btRemovePermGroup, *btEditGroup, FFlags.EditGroups);
  btAddPermGroup->SetEnabled(tvGroupsIndex >= 0 && tvPermGroupsIndex >= 0);
  btRemoveMembers->SetEnabled(tvUserMembersIndex >= 0 && FFlags.DeleteUsers);
  btRemovePermMembers->SetEnabled(tvGroupMembersIndex >= 0);
  btAddPermMembers->SetEnabled(tvGroupMembersIndex >= 0 && tvUserMembersIndex >= 0);
}

void TIWSecDlgForm::EnableTreeButtons(web::TIWTreeView& tree, int rememberedIndex,
                                      web::TIWButton& removeRoot, bool mayRemoveRoot,
                                      web::TIWButton& removeChild, web::TIWButton& edit,
                                      bool mayEdit) {
  if (rememberedIndex < 0 || rememberedIndex >= tree.GetItemCount()) {
    removeRoot.SetEnabled(false);
    removeChild.SetEnabled(false);
    edit.SetEnabled(false);
    return;
  }
  const bool isChild = tree.GetItem(rememberedIndex)->GetParent() != nullptr;
  removeRoot.SetEnabled(!isChild && mayRemoveRoot);
  removeChild.SetEnabled(isChild);
  edit.SetEnabled(mayEdit);
}

// --- Trees

web::TIWTreeViewItem* TIWSecDlgForm::AddItem(web::TIWTreeView& tree, web::TIWTreeViewItem* parent,
                                             const std::string& key, const std::string& imageURL,
                                             bool withChildren) {
  web::TIWTreeViewItem* item = web::AddKeyedItem(tree, parent, key);
  item->SetNameNumber(item->GetIndex());
  web::SetItemImage(*item, imageURL, withChildren);
  return item;
}

void TIWSecDlgForm::ClearTree(web::TIWTreeView& tree, int& rememberedIndex) {
  rememberedIndex = -1;
  tree.SetSelectedItem(nullptr);
  tree.ClearItems();
}

void TIWSecDlgForm::SelectItem(web::TIWTreeView& tree, int& rememberedIndex,
                               web::TIWTreeViewItem& clicked) {
  if (rememberedIndex >= 0 && rememberedIndex < tree.GetItemCount()) {
    web::UnmarkSelected(*tree.GetItem(rememberedIndex));
  }
  rememberedIndex = clicked.GetIndex();
  tree.SetSelectedItem(&clicked);
  web::MarkSelected(clicked);
}

web::TIWTreeViewItem* TIWSecDlgForm::SelectRemembered(web::TIWTreeView& tree, int rememberedIndex) {
  if (rememberedIndex >= 0 && rememberedIndex < tree.GetItemCount()) {
    tree.SetSelectedItem(tree.GetItem(rememberedIndex));
  }
  return tree.GetSelectedItem();
}

void TIWSecDlgForm::tvUsersTreeItemClick(rtl::TObject*, web::TIWTreeViewItem* ATreeViewItem) {
  SelectItem(*tvUsers, tvUsersIndex, *ATreeViewItem);
}
void TIWSecDlgForm::tvPermissionsTreeItemClick(rtl::TObject*, web::TIWTreeViewItem* ATreeViewItem) {
  SelectItem(*tvPermissions, tvPermissionsIndex, *ATreeViewItem);
}
void TIWSecDlgForm::tvPermGroupsTreeItemClick(rtl::TObject*, web::TIWTreeViewItem* ATreeViewItem) {
  SelectItem(*tvPermGroups, tvPermGroupsIndex, *ATreeViewItem);
}
void TIWSecDlgForm::tvGroupsTreeItemClick(rtl::TObject*, web::TIWTreeViewItem* ATreeViewItem) {
  SelectItem(*tvGroups, tvGroupsIndex, *ATreeViewItem);
}
void TIWSecDlgForm::tvGroupMembersTreeItemClick(rtl::TObject*,
                                                web::TIWTreeViewItem* ATreeViewItem) {
  SelectItem(*tvGroupMembers, tvGroupMembersIndex, *ATreeViewItem);
}
void TIWSecDlgForm::tvUserMembersTreeItemClick(rtl::TObject*, web::TIWTreeViewItem* ATreeViewItem) {
  SelectItem(*tvUserMembers, tvUserMembersIndex, *ATreeViewItem);
}

void TIWSecDlgForm::btCloseClick(rtl::TObject*) {
  Release();
}

// --- Panes

core::TzylSecurityManager& TIWSecDlgForm::Manager() const {
  return core::RequireManager(SecurityManager);
}

TIWSecDlgForm::TGrantPane TIWSecDlgForm::UsersPane() {
  core::TzylUserBindary& users = *Manager().GetUserBindary();
  core::TzylUserAccessBindary& grants = *users.GetUserPermissions();
  return {{*tvUsers, tvUsersIndex, users}, users.GetUserNameField(), kUserImage,         grants,
          grants.GetUserNameField(),       *tvUserMembers,           tvUserMembersIndex, false};
}

TIWSecDlgForm::TGrantPane TIWSecDlgForm::GroupsPane() {
  core::TzylGroupBindary& groups = *Manager().GetGroupBindary();
  core::TzylGroupAccessBindary& grants = *groups.GetGroupPermissions();
  return {{*tvGroups, tvGroupsIndex, groups},
          groups.GetGroupNameField(),
          kGroupsImage,
          grants,
          grants.GetGroupNameField(),
          *tvGroupMembers,
          tvGroupMembersIndex,
          true};
}

TIWSecDlgForm::THolderPane TIWSecDlgForm::MembershipPane() {
  return {*tvGroupMembers, tvGroupMembersIndex, *Manager().GetGroupBindary()};
}

// --- Holder trees

void TIWSecDlgForm::BuildHolderTree(web::TIWTreeView& tree,
                                    const std::function<web::TIWTreeViewItem*()>& nextHolder,
                                    const TChildrenByHolder& children,
                                    const std::string& childImage) {
  while (web::TIWTreeViewItem* holder = nextHolder()) {
    if (auto found = children.find(std::string(KeyOf(*holder))); found != children.end()) {
      for (const std::string& child : found->second) {
        AddItem(tree, holder, child, childImage, false);
      }
    }
  }
}

void TIWSecDlgForm::RebuildGrantPane(const TGrantPane& pane) {
  ClearTree(pane.Tree, pane.Index);
  ClearTree(pane.List, pane.ListIndex);
  // The holders in table order, each with the slot of its name: holders of one name share the
  // grants of that name.
  db::TDataSet& holders = *pane.Holders.GetDataSet();
  const db::TField* holderName = holders.FieldByName(pane.HolderName);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(holders.GetRecordCount()));
  for (holders.First(); !holders.GetEof(); holders.Next()) {
    names.push_back(holderName->GetAsString());
  }
  std::unordered_map<std::string_view, size_t> slotOf;
  slotOf.reserve(names.size());
  std::vector<size_t> slots;
  slots.reserve(names.size());
  for (const std::string& name : names) {
    slots.push_back(slotOf.try_emplace(name, slotOf.size()).first->second);
  }
  // One pass over the grants instead of one per holder: the same children, in the same order.
  db::TDataSet& grants = *pane.Grants.GetDataSet();
  const db::TField* grantHolder = grants.FieldByName(pane.GrantHolder);
  const db::TField* grantPermission = grants.FieldByName(pane.Grants.GetPermissionField());
  std::vector<std::pair<size_t, std::string>> granted;  // slot and permission, in table order
  granted.reserve(static_cast<size_t>(grants.GetRecordCount()));
  for (grants.First(); !grants.GetEof(); grants.Next()) {
    if (const auto slot = slotOf.find(grantHolder->GetAsString()); slot != slotOf.end()) {
      granted.emplace_back(slot->second, grantPermission->GetAsString());
    }
  }
  // The grants of each slot together, still in table order.
  std::vector<size_t> start(slotOf.size() + 1, 0);
  for (const auto& grant : granted) {
    ++start[grant.first + 1];
  }
  for (size_t slot = 1; slot < start.size(); ++slot) {
    start[slot] += start[slot - 1];
  }
  std::vector<const std::string*> bySlot(granted.size());
  std::vector<size_t> next(start.begin(), start.end() - 1);
  for (const auto& [slot, permission] : granted) {
    bySlot[next[slot]++] = &permission;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    AddItem(pane.List, nullptr, names[i], pane.HolderImage, pane.ListHasChildren);
    web::TIWTreeViewItem* holder = AddItem(pane.Tree, nullptr, names[i], pane.HolderImage, true);
    for (size_t at = start[slots[i]]; at < start[slots[i] + 1]; ++at) {
      AddItem(pane.Tree, holder, *bySlot[at], kPermissionImage, false);
    }
  }
}

TIWSecDlgForm::TChildrenByHolder TIWSecDlgForm::MembersByGroup() {
  // Where each user name stands in the users list: its first place, and from each place the next
  // one of the same name.
  const size_t userCount = static_cast<size_t>(tvUserMembers->GetItemCount());
  std::vector<std::string_view> userAt(userCount);
  // Keys held in the table's nodes: a look-up then touches no item.
  std::unordered_map<std::string, int> firstPlace;
  firstPlace.reserve(userCount);
  std::vector<int> nextPlace(userCount, -1);
  for (int place = static_cast<int>(userCount) - 1; place >= 0; --place) {
    const std::string_view name = KeyOf(*tvUserMembers->GetItem(place));
    userAt[static_cast<size_t>(place)] = name;
    auto [found, added] = firstPlace.try_emplace(std::string(name), place);
    if (!added) {
      nextPlace[static_cast<size_t>(place)] = std::exchange(found->second, place);
    }
  }
  core::TzylGroupMembershipBindary& bindary =
      *Manager().GetGroupBindary()->GetGroupMembershipBindary();
  db::TDataSet& memberships = *bindary.GetDataSet();
  const db::TField* user = memberships.FieldByName(bindary.GetUserNameField());
  const db::TField* group = memberships.FieldByName(bindary.GetGroupNameField());
  std::unordered_map<std::string, std::vector<int>> placesByGroup;
  for (memberships.First(); !memberships.GetEof(); memberships.Next()) {
    const auto first = firstPlace.find(user->GetAsString());
    if (first == firstPlace.end()) {
      continue;
    }
    std::vector<int>& places = placesByGroup[group->GetAsString()];
    for (int place = first->second; place >= 0; place = nextPlace[static_cast<size_t>(place)]) {
      places.push_back(place);
    }
  }
  TChildrenByHolder membersByGroup;
  membersByGroup.reserve(placesByGroup.size());
  for (auto& [groupName, places] : placesByGroup) {
    // A pair stored twice gave its places twice.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<std::string>& members = membersByGroup[groupName];
    members.reserve(places.size());
    for (const int place : places) {
      members.emplace_back(userAt[static_cast<size_t>(place)]);
    }
  }
  return membersByGroup;
}

// --- Users page

void TIWSecDlgForm::RefreshUsers() {
  RebuildGrantPane(UsersPane());
}

void TIWSecDlgForm::RefreshPermissions() {
  ClearTree(*tvPermissions, tvPermissionsIndex);
  ClearTree(*tvPermGroups, tvPermGroupsIndex);
  core::TzylPermissionBindary& bindary = *Manager().GetPermissionBindary();
  db::TDataSet& permissions = *bindary.GetDataSet();
  const db::TField* name = permissions.FieldByName(bindary.GetPermissionField());
  for (permissions.First(); !permissions.GetEof(); permissions.Next()) {
    const std::string permission = name->GetAsString();
    AddItem(*tvPermissions, nullptr, permission, kPermissionImage, false);
    AddItem(*tvPermGroups, nullptr, permission, kPermissionImage, false);
  }
}

void BindUserEditor(TIWEditUserForm& editor, const core::TzylUserBindary& users) {
  editor.edUserName->SetDataField(users.GetUserNameField());
  editor.edFullName->SetDataField(users.GetFullNameField());
  editor.edPassword->SetDataField(users.GetPasswordField());
  editor.lbAccessCount->SetDataField(users.GetAccessCountField());
  editor.lbCreatedDate->SetDataField(users.GetCreatedDateField());
  editor.lbLastAccess->SetDataField(users.GetLastAccessField());
  editor.cbEnabled->SetDataField(users.GetEnabledField());
  editor.dsUsers->SetDataSet(users.GetDataSet());
  editor.SecurityManager = &users.GetManager();
}

std::unique_ptr<TIWEditUserForm> TIWSecDlgForm::CreateUserEditor() {
  std::unique_ptr<TIWEditUserForm> editor = GetSession().CreateForm<TIWEditUserForm>();
  BindUserEditor(*editor, *Manager().GetUserBindary());
  return editor;
}

void TIWSecDlgForm::FillNewUser(db::TDataSet& users) const {
  const core::TzylUserBindary& bindary = *Manager().GetUserBindary();
  auto field = [&users](const std::string& name) {
    return name.empty() ? nullptr : users.FieldByName(name);
  };
  if (db::TField* count = field(bindary.GetAccessCountField())) {
    count->SetAsInteger(0);
  }
  if (db::TField* created = field(bindary.GetCreatedDateField())) {
    created->SetAsDateTime(rtl::Date());
  }
  if (db::TField* time = field(bindary.GetCreatedTimeField())) {
    time->SetAsDateTime(rtl::Time());
  }
  if (db::TField* enabled = field(bindary.GetEnabledField())) {
    switch (enabled->GetDataType()) {
      case db::TFieldType::ftString:
      case db::TFieldType::ftWideString:
        enabled->SetAsString("T");
        break;
      case db::TFieldType::ftInteger:
      case db::TFieldType::ftLargeint:
        enabled->SetAsInteger(1);
        break;
      case db::TFieldType::ftBoolean:
        enabled->SetAsBoolean(true);
        break;
      default:
        break;  // no enabled value for other types
    }
  }
}

void TIWSecDlgForm::btAddUserClick(rtl::TObject*) {
  if (!FFlags.AddUsers) {
    return;
  }
  std::unique_ptr<TIWEditUserForm> editor = CreateUserEditor();
  editor->SetOnChange(TzylUserEvent(this, &TIWSecDlgForm::RefreshFromUserSubForm));
  db::TDataSet& users = *Manager().GetUserBindary()->GetDataSet();
  users.Append();
  FillNewUser(users);
  FUserState = TUserState::userAdd;
  GetSession().Show(std::move(editor));
}

void TIWSecDlgForm::btEditUserClick(rtl::TObject*) {
  if (!FFlags.EditUsers) {
    return;
  }
  web::TIWTreeViewItem* selected = SelectRemembered(*tvUsers, tvUsersIndex);
  if (selected == nullptr) {
    return;
  }
  if (selected->GetParent() != nullptr) {
    selected = selected->GetParent();
    tvUsers->SetSelectedItem(selected);  // the highlight and the remembered index stay
  }
  core::TzylUserBindary& bindary = *Manager().GetUserBindary();
  if (!bindary.LocateKey(std::string(KeyOf(*selected)))) {
    return;
  }
  std::unique_ptr<TIWEditUserForm> editor = CreateUserEditor();
  editor->SetOnChange(TzylUserEvent(this, &TIWSecDlgForm::RefreshFromUserSubForm));
  FUserState = TUserState::userEdit;
  bindary.GetDataSet()->Edit();
  GetSession().Show(std::move(editor));
}

void TIWSecDlgForm::btRemoveClick(rtl::TObject*) {
  web::TIWTreeViewItem* selected = tvUsers->GetSelectedItem();
  if (!FFlags.DeleteUsers || selected == nullptr || selected->GetParent() != nullptr) {
    return;
  }
  const std::string user(KeyOf(*selected));
  RemoveHolder(UsersPane(), user, core::UserRemoval(user), FOnUserDeleted);
  RefreshUsers();
  RefreshGroups();
  RefreshMembership();
}

void TIWSecDlgForm::btAddPermissonClick(rtl::TObject*) {
  GrantSelected(UsersPane(), *tvPermissions);
}

void TIWSecDlgForm::btRemovePermissionClick(rtl::TObject*) {
  web::TIWTreeViewItem* selected = tvUsers->GetSelectedItem();
  if (selected != nullptr && selected->GetParent() != nullptr) {
    RevokeSelected(UsersPane());
  }
}

// --- Children of holders, shared by the three pages

void TIWSecDlgForm::AddUnderSelectedHolder(
    const THolderPane& pane, const web::TIWTreeView& candidates,
    const std::function<bool(const std::string& holder, const std::string& child)>& store,
    const std::string& childImage) {
  const web::TIWTreeViewItem* child = candidates.GetSelectedItem();
  web::TIWTreeViewItem* holder = pane.Tree.GetSelectedItem();
  if (child == nullptr || holder == nullptr) {
    return;
  }
  while (holder->GetParent() != nullptr) {
    holder = holder->GetParent();
  }
  const std::string holderKey(KeyOf(*holder));
  const std::string childKey(KeyOf(*child));
  if (!pane.Holders.LocateKey(holderKey) || !store(holderKey, childKey)) {
    return;
  }
  AddItem(pane.Tree, holder, childKey, childImage, false);
}

void TIWSecDlgForm::GrantSelected(const TGrantPane& pane, const web::TIWTreeView& permissions) {
  AddUnderSelectedHolder(
      pane, permissions,
      [&pane](const std::string& holder, const std::string& permission) {
        return pane.Grants.AddPermission(holder, permission);
      },
      kPermissionImage);
}

void TIWSecDlgForm::RevokeSelected(const TGrantPane& pane) {
  web::TIWTreeViewItem* permission = pane.Tree.GetSelectedItem();
  const std::string holder(KeyOf(*permission->GetParent()));
  if (!pane.Holders.LocateKey(holder) ||
      !pane.Grants.RemovePermission(holder, std::string(KeyOf(*permission)))) {
    return;
  }
  pane.Tree.DeleteItem(permission->GetIndex());
  pane.Tree.SetSelectedItem(nullptr);
  pane.Index = -1;
}

void TIWSecDlgForm::RemoveHolder(const TGrantPane& pane, const std::string& holder,
                                 const core::TStoreRemoval& removal, const TzylUserEvent& deleted) {
  bool removed = false;
  Manager().RunRemoval(removal, [&] {
    // Each item whose key names a permission the holder is granted revokes one grant of it, in
    // the tree's order; the other items would find nothing to revoke, so they are passed over
    // without asking the store.
    std::vector<std::pair<std::string, int>> granted = GrantsOf(pane, holder);
    const int count = pane.Tree.GetItemCount();
    for (int i = 0; i < count && !granted.empty(); ++i) {
      const std::string_view key = KeyOf(*pane.Tree.GetItem(i));
      const auto grant = std::find_if(granted.begin(), granted.end(),
                                      [key](const auto& held) { return held.first == key; });
      if (grant == granted.end()) {
        continue;
      }
      (void)pane.Grants.RemovePermission(holder, grant->first);
      if (--grant->second == 0) {
        granted.erase(grant);
      }
    }
    removed = DeleteByKey(pane.Holders, holder);
  });
  if (removed) {
    deleted(this, holder);
  }
  pane.Index = -1;
}

std::vector<std::pair<std::string, int>> TIWSecDlgForm::GrantsOf(const TGrantPane& pane,
                                                                 const std::string& holder) {
  db::TDataSet& grants = *pane.Grants.GetDataSet();
  const db::TField* grantHolder = grants.FieldByName(pane.GrantHolder);
  const db::TField* grantPermission = grants.FieldByName(pane.Grants.GetPermissionField());
  std::vector<std::pair<std::string, int>> granted;
  for (grants.First(); !grants.GetEof(); grants.Next()) {
    if (grantHolder->GetAsString() != holder) {
      continue;
    }
    const std::string permission = grantPermission->GetAsString();
    const auto known = std::find_if(granted.begin(), granted.end(),
                                    [&](const auto& held) { return held.first == permission; });
    if (known != granted.end()) {
      ++known->second;
    } else {
      granted.emplace_back(permission, 1);
    }
  }
  return granted;
}

bool TIWSecDlgForm::DeleteByKey(core::TzylBindary& bindary, const std::string& key) {
  if (!bindary.LocateKey(key)) {
    return false;
  }
  db::TDataSet& dataSet = *bindary.GetDataSet();
  dataSet.Edit();
  dataSet.Delete();
  return true;
}

void TIWSecDlgForm::RefreshFromUserSubForm(rtl::TObject*, std::string UserName) {
  RefreshUsers();
  RefreshGroups();
  RefreshMembership();
  const TzylUserEvent& event = FUserState == TUserState::userAdd ? FOnUserAdded : FOnUserEdited;
  event(this, UserName);
}

// --- Groups page

void TIWSecDlgForm::RefreshGroups() {
  RebuildGrantPane(GroupsPane());
}

void BindGroupEditor(TIWEditGroupForm& editor, const core::TzylGroupBindary& groups) {
  editor.edGroupName->SetDataField(groups.GetGroupNameField());
  editor.edGroupDescription->SetDataField(groups.GetGroupDescriptionField());
  editor.dsGroups->SetDataSet(groups.GetDataSet());
  editor.SecurityManager = &groups.GetManager();
}

std::unique_ptr<TIWEditGroupForm> TIWSecDlgForm::CreateGroupEditor() {
  std::unique_ptr<TIWEditGroupForm> editor = GetSession().CreateForm<TIWEditGroupForm>();
  BindGroupEditor(*editor, *Manager().GetGroupBindary());
  editor->SetOnChange(TzylGroupEvent(this, &TIWSecDlgForm::RefreshFromGroupSubForm));
  return editor;
}

void TIWSecDlgForm::btAddGroupClick(rtl::TObject*) {
  if (!FFlags.AddGroups) {
    return;
  }
  std::unique_ptr<TIWEditGroupForm> editor = CreateGroupEditor();
  Manager().GetGroupBindary()->GetDataSet()->Append();
  FGroupState = TGroupState::groupAdd;
  GetSession().Show(std::move(editor));
}

void TIWSecDlgForm::btEditGroupClick(rtl::TObject*) {
  if (!FFlags.EditGroups) {
    return;
  }
  const web::TIWTreeViewItem* selected = SelectRemembered(*tvGroups, tvGroupsIndex);
  core::TzylGroupBindary& groups = *Manager().GetGroupBindary();
  if (selected == nullptr || selected->GetParent() != nullptr ||
      !groups.LocateKey(std::string(KeyOf(*selected)))) {
    return;
  }
  std::unique_ptr<TIWEditGroupForm> editor = CreateGroupEditor();
  groups.GetDataSet()->Edit();
  FGroupState = TGroupState::groupEdit;
  GetSession().Show(std::move(editor));
}

void TIWSecDlgForm::btAddPermGroupClick(rtl::TObject*) {
  GrantSelected(GroupsPane(), *tvPermGroups);
}

// Both remove buttons: the kind of the selected item decides, whichever button was clicked.
void TIWSecDlgForm::btRemovePermGroupClick(rtl::TObject*) {
  const web::TIWTreeViewItem* selected = tvGroups->GetSelectedItem();
  if (selected == nullptr) {
    return;
  }
  if (selected->GetParent() != nullptr) {
    RevokeSelected(GroupsPane());
    return;
  }
  if (!FFlags.DeleteGroups) {
    return;
  }
  const std::string group(KeyOf(*selected));
  RemoveHolder(GroupsPane(), group, core::GroupRemoval(group), FOnGroupDeleted);
  RefreshGroups();
  RefreshMembership();
}

void TIWSecDlgForm::RefreshFromGroupSubForm(rtl::TObject*, std::string GroupName) {
  RefreshUsers();
  RefreshGroups();
  RefreshMembership();
  const TzylGroupEvent& event =
      FGroupState == TGroupState::groupAdd ? FOnGroupAdded : FOnGroupEdited;
  event(this, GroupName);
}

// --- Membership page

// Adds the member level to the group tree that RefreshGroups has just rebuilt.
void TIWSecDlgForm::RefreshMembership() {
  const int groups = tvGroupMembers->GetItemCount();
  int next = 0;
  BuildHolderTree(
      *tvGroupMembers, [&]() { return next < groups ? tvGroupMembers->GetItem(next++) : nullptr; },
      MembersByGroup(), kUserImage);
}

void TIWSecDlgForm::btAddPermMembersClick(rtl::TObject*) {
  core::TzylGroupMembershipBindary& members =
      *Manager().GetGroupBindary()->GetGroupMembershipBindary();
  AddUnderSelectedHolder(
      MembershipPane(), *tvUserMembers,
      [&](const std::string& group, const std::string& user) {
        return members.AddMember(user, group);
      },
      kUserImage);
}

void TIWSecDlgForm::btRemovePermMembersClick(rtl::TObject*) {
  const web::TIWTreeViewItem* member = tvGroupMembers->GetSelectedItem();
  if (member == nullptr || member->GetParent() == nullptr) {
    return;
  }
  Manager().GetGroupBindary()->GetGroupMembershipBindary()->RemoveMember(
      std::string(KeyOf(*member)), std::string(KeyOf(*member->GetParent())));
  RefreshGroups();
  RefreshMembership();
}

// Deletes the user record alone: its grants and memberships stay, and no event is raised.
void TIWSecDlgForm::btRemoveMembersClick(rtl::TObject*) {
  const web::TIWTreeViewItem* selected = tvUserMembers->GetSelectedItem();
  if (!FFlags.DeleteUsers || selected == nullptr) {
    return;
  }
  const std::string user(KeyOf(*selected));
  bool removed = false;
  Manager().RunRemoval(core::UserRemoval(user),
                       [&] { removed = DeleteByKey(*Manager().GetUserBindary(), user); });
  if (!removed) {
    return;
  }
  RefreshUsers();
  RefreshGroups();
  RefreshMembership();
}

}  // namespace secdlg
