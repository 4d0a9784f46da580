// The permissions dialog: a modal desktop form on a security manager, shown by its component
// editor at design time. It shows the users with their grants, the groups with their grants and
// members, and the permissions, and grants and revokes permissions of users and groups and adds
// and removes members through the bindaries' operations, on the manager's data sets, while it is
// shown. It creates and deletes no users, groups or permissions. What the store refuses (a grant
// that exists, the last administrator's grant, a row another program removed) is shown in the
// dialog's message line, and the trees then show the store as it is.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Units.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SecurityManager.h"
#include "platform/desktop/Forms.h"
#include "platform/desktop/TreeView.h"
#include "platform/rtl/ComponentRef.h"

namespace coredesign {

// The texts of the two nodes under each group of tvGroups.
inline constexpr const char* kGroupGrantsNode = "Permissions";
inline constexpr const char* kGroupMembersNode = "Members";

class TfrmPermissionsDlg : public desktop::TForm {
  RTL_CLASS(TfrmPermissionsDlg)

 public:
  using TForm::TForm;
  // Creates the form without an owner and reads its resource.
  static std::unique_ptr<TfrmPermissionsDlg> Create();

  // Not owned; set before ShowModal, and read null once the manager is destroyed.
  core::TzylSecurityManager* GetSecurityManager() const { return FSecurityManager; }
  void SetSecurityManager(core::TzylSecurityManager* Value) { FSecurityManager = Value; }

  // Fills the trees from the manager's data sets, opening those that are closed; raises "You
  // must specify a Security Controller" without a manager.
  void FormShow(rtl::TObject* Sender);
  void TreeChange(rtl::TObject* Sender, desktop::TTreeNode* Node);
  // Grant to the selected user or group the selected permission, revoke the selected grant, put
  // the selected user into the selected group, take the selected member out of its group.
  void btGrantUserClick(rtl::TObject* Sender);
  void btRevokeUserClick(rtl::TObject* Sender);
  void btGrantGroupClick(rtl::TObject* Sender);
  void btRevokeGroupClick(rtl::TObject* Sender);
  void btAddMemberClick(rtl::TObject* Sender);
  void btRemoveMemberClick(rtl::TObject* Sender);

  desktop::TLabel* lbUsers = nullptr;
  desktop::TLabel* lbGroups = nullptr;
  desktop::TLabel* lbPermissions = nullptr;
  desktop::TTreeView* tvUsers = nullptr;
  desktop::TTreeView* tvGroups = nullptr;
  desktop::TTreeView* tvPermissions = nullptr;
  desktop::TButton* btGrantUser = nullptr;
  desktop::TButton* btRevokeUser = nullptr;
  desktop::TButton* btGrantGroup = nullptr;
  desktop::TButton* btRevokeGroup = nullptr;
  desktop::TButton* btAddMember = nullptr;
  desktop::TButton* btRemoveMember = nullptr;
  desktop::TBevel* Bevel1 = nullptr;
  desktop::TLabel* lbMessage = nullptr;
  desktop::TButton* btClose = nullptr;

 private:
  using TPath = std::vector<std::string>;
  // The users' or the groups' side of the dialog: its tree, its noun in messages, the node under
  // each holder that its grants stand under (null: the holder itself), and its two bindaries.
  struct THolders {
    desktop::TTreeView& Tree;
    const char* Noun;
    const char* GrantsNode;
    core::TzylBindary& (*Table)(core::TzylSecurityManager&);
    core::TzylAccessBindary& (*Grants)(core::TzylSecurityManager&);
  };
  THolders Users() const;
  THolders Groups() const;
  void GrantSelected(const THolders& holders);
  void RevokeSelected(const THolders& holders);

  core::TzylSecurityManager& Manager() const;
  // Rebuilds the three trees from the store, keeping what was expanded and selected.
  void ShowStore();
  void FillUsers();
  void FillGroups();
  void FillPermissions();
  void UpdateButtons();
  // Runs `operation`, whose result or refusal becomes the message, shows the store again and
  // selects `select` in `tree` (or the nearest node above it that is still there).
  void Change(const std::function<std::string()>& operation, desktop::TTreeView& tree,
              const TPath& select);

  // The user or group of the selection in `tree` (its top-level node).
  static std::optional<std::string> SelectedHolder(const desktop::TTreeView& tree);
  // The selection's path when it is one of the holders' grants.
  static std::optional<TPath> SelectedGrant(const THolders& holders);
  // The selection's path when it is a node of `level` below a node of text `parent` (any parent
  // when null).
  static std::optional<TPath> SelectedAt(const desktop::TTreeView& tree, int level,
                                         const char* parent);

  rtl::TComponentRef<core::TzylSecurityManager> FSecurityManager{this};
};

// The store's design-time dialogs' unit.
extern rtl::TUnit StoreDesignUnit;

}  // namespace coredesign

#pragma GCC visibility pop
