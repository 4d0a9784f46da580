// The permissions dialog: its trees read from the manager's data sets, and its buttons, each one
// bindary operation whose outcome is said in the message line.
#include "core_design/PermissionsDlg.h"

#include <map>
#include <set>

#include "core/RequireManager.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Variant.h"

namespace coredesign {
namespace {

using desktop::TTreeNode;
using desktop::TTreeView;
using TPath = std::vector<std::string>;

// Calls `visit` on each record of the bindary's table, opened when it is closed.
void ForEachRecord(core::TzylBindary& bindary, const std::function<void(db::TDataSet&)>& visit) {
  db::TDataSet& dataSet = bindary.OpenDataSet();
  for (dataSet.First(); !dataSet.GetEof(); dataSet.Next()) {
    visit(dataSet);
  }
}

std::vector<std::string> Column(core::TzylBindary& bindary, const std::string& column) {
  std::vector<std::string> values;
  ForEachRecord(bindary, [&](db::TDataSet& dataSet) {
    values.push_back(dataSet.FieldByName(column)->GetAsString());
  });
  return values;
}

// The values of `valueColumn` by the value of `keyColumn`, in table order.
std::map<std::string, std::vector<std::string>> Grouped(core::TzylBindary& bindary,
                                                        const std::string& keyColumn,
                                                        const std::string& valueColumn) {
  std::map<std::string, std::vector<std::string>> groups;
  ForEachRecord(bindary, [&](db::TDataSet& dataSet) {
    groups[dataSet.FieldByName(keyColumn)->GetAsString()].push_back(
        dataSet.FieldByName(valueColumn)->GetAsString());
  });
  return groups;
}

void AddChildren(TTreeView& tree, TTreeNode* parent, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    tree.GetItems().AddChild(parent, text);
  }
}

TPath PathOf(const TTreeNode& node) {
  TPath path;
  for (const TTreeNode* step = &node; step != nullptr; step = step->GetParent()) {
    path.insert(path.begin(), step->GetText());
  }
  return path;
}

TTreeNode* ChildOf(const TTreeView& tree, const TTreeNode* parent, const std::string& text) {
  if (parent == nullptr) {
    for (const auto& node : tree.GetItems().TopLevel()) {
      if (node->GetText() == text) {
        return node.get();
      }
    }
    return nullptr;
  }
  for (int i = 0; i < parent->GetCount(); ++i) {
    if (parent->GetItem(i)->GetText() == text) {
      return parent->GetItem(i);
    }
  }
  return nullptr;
}

// The node at `path`, or the nearest one above it that is there; null when not even the first.
TTreeNode* NearestNode(const TTreeView& tree, const TPath& path) {
  TTreeNode* node = nullptr;
  for (const std::string& text : path) {
    TTreeNode* next = ChildOf(tree, node, text);
    if (next == nullptr) {
      break;
    }
    node = next;
  }
  return node;
}

// What a person opened and chose in a tree, kept across the tree's rebuilding.
struct TTreeState {
  std::set<TPath> Known;
  std::set<TPath> Expanded;
  std::optional<TPath> Selected;
};

TTreeState StateOf(const TTreeView& tree) {
  TTreeState state;
  tree.GetItems().ForEach([&state](TTreeNode& node) {
    TPath path = PathOf(node);
    if (node.GetExpanded()) {
      state.Expanded.insert(path);
    }
    state.Known.insert(std::move(path));
  });
  if (tree.GetSelected() != nullptr) {
    state.Selected = PathOf(*tree.GetSelected());
  }
  return state;
}

// A node that was there keeps its expansion and a new one is expanded, so that what a change
// added shows; the selection stays on its path, or the nearest node above it.
void Restore(TTreeView& tree, const TTreeState& state) {
  tree.GetItems().ForEach([&state](TTreeNode& node) {
    const TPath path = PathOf(node);
    node.SetExpanded(!state.Known.contains(path) || state.Expanded.contains(path));
  });
  if (state.Selected) {
    tree.SetSelected(NearestNode(tree, *state.Selected));
  }
}

std::string Grant(core::TzylAccessBindary& grants, core::TzylBindary& holders,
                  const std::string& noun, const std::string& holder,
                  const std::string& permission) {
  if (grants.AddPermission(holder, permission)) {
    return "Granted " + permission + " to the " + noun + " " + holder + ".";
  }
  if (grants.HasGrant(holder, permission)) {
    return "The " + noun + " " + holder + " already holds the permission " + permission + ".";
  }
  if (!holders.LocateKey(holder)) {
    return "The " + noun + " " + holder + " no longer exists.";
  }
  return "The permission " + permission + " no longer exists.";
}

std::string Revoke(core::TzylAccessBindary& grants, const std::string& noun,
                   const std::string& holder, const std::string& permission) {
  if (grants.RemovePermission(holder, permission)) {
    return "Revoked " + permission + " from the " + noun + " " + holder + ".";
  }
  return "The " + noun + " " + holder + " does not hold the permission " + permission + ".";
}

}  // namespace

std::unique_ptr<TfrmPermissionsDlg> TfrmPermissionsDlg::Create() {
  auto form = std::make_unique<TfrmPermissionsDlg>(nullptr);
  form->LoadFromResource();
  return form;
}

core::TzylSecurityManager& TfrmPermissionsDlg::Manager() const {
  return core::RequireManager(FSecurityManager);
}

void TfrmPermissionsDlg::FormShow(rtl::TObject* /*Sender*/) {
  lbMessage->SetCaption({});
  ShowStore();
}

void TfrmPermissionsDlg::ShowStore() {
  const std::pair<TTreeView*, TTreeState> trees[] = {{tvUsers, StateOf(*tvUsers)},
                                                     {tvGroups, StateOf(*tvGroups)},
                                                     {tvPermissions, StateOf(*tvPermissions)}};
  FillUsers();
  FillGroups();
  FillPermissions();
  for (const auto& [tree, state] : trees) {
    tree->AlphaSort(true);
    Restore(*tree, state);
  }
  UpdateButtons();
}

void TfrmPermissionsDlg::FillUsers() {
  core::TzylUserBindary& users = *Manager().GetUserBindary();
  core::TzylUserAccessBindary& grants = *users.GetUserPermissions();
  auto byUser = Grouped(grants, grants.GetUserNameField(), grants.GetPermissionField());
  tvUsers->GetItems().Clear();
  for (const std::string& user : Column(users, users.GetUserNameField())) {
    AddChildren(*tvUsers, tvUsers->GetItems().AddChild(nullptr, user), byUser[user]);
  }
}

void TfrmPermissionsDlg::FillGroups() {
  core::TzylGroupBindary& groups = *Manager().GetGroupBindary();
  core::TzylGroupAccessBindary& grants = *groups.GetGroupPermissions();
  core::TzylGroupMembershipBindary& members = *groups.GetGroupMembershipBindary();
  auto byGroup = Grouped(grants, grants.GetGroupNameField(), grants.GetPermissionField());
  auto membersOf = Grouped(members, members.GetGroupNameField(), members.GetUserNameField());
  tvGroups->GetItems().Clear();
  for (const std::string& group : Column(groups, groups.GetGroupNameField())) {
    TTreeNode* node = tvGroups->GetItems().AddChild(nullptr, group);
    AddChildren(*tvGroups, tvGroups->GetItems().AddChild(node, kGroupGrantsNode), byGroup[group]);
    AddChildren(*tvGroups, tvGroups->GetItems().AddChild(node, kGroupMembersNode),
                membersOf[group]);
  }
}

void TfrmPermissionsDlg::FillPermissions() {
  core::TzylPermissionBindary& permissions = *Manager().GetPermissionBindary();
  tvPermissions->GetItems().Clear();
  AddChildren(*tvPermissions, nullptr, Column(permissions, permissions.GetPermissionField()));
}

void TfrmPermissionsDlg::UpdateButtons() {
  const bool user = SelectedHolder(*tvUsers).has_value();
  const bool group = SelectedHolder(*tvGroups).has_value();
  const bool permission = tvPermissions->GetSelected() != nullptr;
  btGrantUser->SetEnabled(user && permission);
  btRevokeUser->SetEnabled(SelectedGrant(Users()).has_value());
  btGrantGroup->SetEnabled(group && permission);
  btRevokeGroup->SetEnabled(SelectedGrant(Groups()).has_value());
  btAddMember->SetEnabled(user && group);
  btRemoveMember->SetEnabled(SelectedAt(*tvGroups, 2, kGroupMembersNode).has_value());
}

void TfrmPermissionsDlg::TreeChange(rtl::TObject* /*Sender*/, desktop::TTreeNode* /*Node*/) {
  UpdateButtons();
}

void TfrmPermissionsDlg::Change(const std::function<std::string()>& operation,
                                desktop::TTreeView& tree, const TPath& select) {
  std::string message;
  try {
    message = operation();
  } catch (const rtl::Exception& e) {
    // A refusal changed nothing; the trees below show the store as it now is.
    message = e.Message();
  }
  ShowStore();
  tree.SetSelected(NearestNode(tree, select));
  lbMessage->SetCaption(message);
}

std::optional<std::string> TfrmPermissionsDlg::SelectedHolder(const desktop::TTreeView& tree) {
  if (tree.GetSelected() == nullptr) {
    return std::nullopt;
  }
  return PathOf(*tree.GetSelected()).front();
}

std::optional<TfrmPermissionsDlg::TPath> TfrmPermissionsDlg::SelectedAt(
    const desktop::TTreeView& tree, int level, const char* parent) {
  const TTreeNode* node = tree.GetSelected();
  if (node == nullptr || node->GetLevel() != level ||
      (parent != nullptr && node->GetParent()->GetText() != parent)) {
    return std::nullopt;
  }
  return PathOf(*node);
}

TfrmPermissionsDlg::THolders TfrmPermissionsDlg::Users() const {
  return {*tvUsers, "user", nullptr,
          [](core::TzylSecurityManager& m) -> core::TzylBindary& { return *m.GetUserBindary(); },
          [](core::TzylSecurityManager& m) -> core::TzylAccessBindary& {
            return *m.GetUserBindary()->GetUserPermissions();
          }};
}

TfrmPermissionsDlg::THolders TfrmPermissionsDlg::Groups() const {
  return {*tvGroups, "group", kGroupGrantsNode,
          [](core::TzylSecurityManager& m) -> core::TzylBindary& { return *m.GetGroupBindary(); },
          [](core::TzylSecurityManager& m) -> core::TzylAccessBindary& {
            return *m.GetGroupBindary()->GetGroupPermissions();
          }};
}

std::optional<TfrmPermissionsDlg::TPath> TfrmPermissionsDlg::SelectedGrant(
    const THolders& holders) {
  return SelectedAt(holders.Tree, holders.GrantsNode != nullptr ? 2 : 1, holders.GrantsNode);
}

void TfrmPermissionsDlg::GrantSelected(const THolders& holders) {
  const std::optional<std::string> holder = SelectedHolder(holders.Tree);
  if (!holder || tvPermissions->GetSelected() == nullptr) {
    return;
  }
  const std::string permission = tvPermissions->GetSelected()->GetText();
  TPath grant = {*holder, permission};
  if (holders.GrantsNode != nullptr) {
    grant.insert(grant.begin() + 1, holders.GrantsNode);
  }
  Change(
      [&] {
        core::TzylSecurityManager& manager = Manager();
        return Grant(holders.Grants(manager), holders.Table(manager), holders.Noun, *holder,
                     permission);
      },
      holders.Tree, grant);
}

void TfrmPermissionsDlg::RevokeSelected(const THolders& holders) {
  const std::optional<TPath> grant = SelectedGrant(holders);
  if (!grant) {
    return;
  }
  Change(
      [&] {
        return Revoke(holders.Grants(Manager()), holders.Noun, grant->front(), grant->back());
      },
      holders.Tree, *grant);
}

void TfrmPermissionsDlg::btGrantUserClick(rtl::TObject* /*Sender*/) {
  GrantSelected(Users());
}

void TfrmPermissionsDlg::btRevokeUserClick(rtl::TObject* /*Sender*/) {
  RevokeSelected(Users());
}

void TfrmPermissionsDlg::btGrantGroupClick(rtl::TObject* /*Sender*/) {
  GrantSelected(Groups());
}

void TfrmPermissionsDlg::btRevokeGroupClick(rtl::TObject* /*Sender*/) {
  RevokeSelected(Groups());
}

void TfrmPermissionsDlg::btAddMemberClick(rtl::TObject* /*Sender*/) {
  const std::optional<std::string> user = SelectedHolder(*tvUsers);
  const std::optional<std::string> group = SelectedHolder(*tvGroups);
  if (!user || !group) {
    return;
  }
  Change(
      [&] {
        core::TzylSecurityManager& manager = Manager();
        core::TzylGroupMembershipBindary& members =
            *manager.GetGroupBindary()->GetGroupMembershipBindary();
        const std::string pair = "The user " + *user + " ";
        if (members.AddMember(*user, *group)) {
          return pair + "is now a member of the group " + *group + ".";
        }
        if (members.LocateKey(rtl::VarArrayOf({*user, *group}))) {
          return pair + "is already a member of the group " + *group + ".";
        }
        if (!manager.GetUserBindary()->LocateKey(*user)) {
          return pair + "no longer exists.";
        }
        return "The group " + *group + " no longer exists.";
      },
      *tvGroups, {*group, kGroupMembersNode, *user});
}

void TfrmPermissionsDlg::btRemoveMemberClick(rtl::TObject* /*Sender*/) {
  const std::optional<TPath> member = SelectedAt(*tvGroups, 2, kGroupMembersNode);
  if (!member) {
    return;
  }
  Change(
      [&] {
        const std::string& group = (*member)[0];
        const std::string& user = (*member)[2];
        Manager().GetGroupBindary()->GetGroupMembershipBindary()->RemoveMember(user, group);
        return "The user " + user + " is no longer a member of the group " + group + ".";
      },
      *tvGroups, *member);
}

const rtl::TClassInfo& TfrmPermissionsDlg::StaticClassInfo() {
  using T = TfrmPermissionsDlg;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, desktop::TForm>("TfrmPermissionsDlg")
                                          .Method("FormShow", &T::FormShow)
                                          .Method("TreeChange", &T::TreeChange)
                                          .Method("btGrantUserClick", &T::btGrantUserClick)
                                          .Method("btRevokeUserClick", &T::btRevokeUserClick)
                                          .Method("btGrantGroupClick", &T::btGrantGroupClick)
                                          .Method("btRevokeGroupClick", &T::btRevokeGroupClick)
                                          .Method("btAddMemberClick", &T::btAddMemberClick)
                                          .Method("btRemoveMemberClick", &T::btRemoveMemberClick)
                                          .Field("lbUsers", &T::lbUsers)
                                          .Field("lbGroups", &T::lbGroups)
                                          .Field("lbPermissions", &T::lbPermissions)
                                          .Field("tvUsers", &T::tvUsers)
                                          .Field("tvGroups", &T::tvGroups)
                                          .Field("tvPermissions", &T::tvPermissions)
                                          .Field("btGrantUser", &T::btGrantUser)
                                          .Field("btRevokeUser", &T::btRevokeUser)
                                          .Field("btGrantGroup", &T::btGrantGroup)
                                          .Field("btRevokeGroup", &T::btRevokeGroup)
                                          .Field("btAddMember", &T::btAddMember)
                                          .Field("btRemoveMember", &T::btRemoveMember)
                                          .Field("Bevel1", &T::Bevel1)
                                          .Field("lbMessage", &T::lbMessage)
                                          .Field("btClose", &T::btClose);
  return info;
}

constinit rtl::TUnit StoreDesignUnit("StoreDesign");

}  // namespace coredesign
