// The security administration dialog: the non-visual component a host places on one of its web
// forms. Execute opens the administration page on the security manager's six data sets, with the
// component's captions, switches and permission flags, and the component relays the page's user
// and group notifications to the host with itself as sender.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "core/SecurityManager.h"
#include "platform/rtl/ComponentRef.h"
#include "security_dialog/SecurityEvents.h"

namespace secdlg {

class TzylIWSecurityDlg : public rtl::TComponent {
  RTL_CLASS(TzylIWSecurityDlg)

 public:
  explicit TzylIWSecurityDlg(rtl::TComponent* AOwner);

  // Opens the administration page as the session's active form and returns false; the events
  // tell what the administrator did. Raises rtl::Exception, before anything is created or opened,
  // when there is no security manager ("You must specify a Security Controller") or one of its
  // six bindaries lacks a data source or a data set.
  bool Execute();

  core::TzylSecurityManager* GetSecurityManager() const { return FSecurityManager; }
  void SetSecurityManager(core::TzylSecurityManager* Value) { FSecurityManager = Value; }

  const std::string& GetFormCaption() const { return FFormCaption; }
  void SetFormCaption(const std::string& value) { FFormCaption = value; }
  const std::string& GetUsersCaption() const { return FUsersCaption; }
  void SetUsersCaption(const std::string& value) { FUsersCaption = value; }
  const std::string& GetGroupsCaption() const { return FGroupsCaption; }
  void SetGroupsCaption(const std::string& value) { FGroupsCaption = value; }
  const std::string& GetMembershipCaption() const { return FMembershipCaption; }
  void SetMembershipCaption(const std::string& value) { FMembershipCaption = value; }
  bool GetShowGroups() const { return FShowGroups; }
  void SetShowGroups(bool value) { FShowGroups = value; }
  bool GetCanAddUser() const { return FCanAddUser; }
  void SetCanAddUser(bool value) { FCanAddUser = value; }
  bool GetCanDeleteUser() const { return FCanDeleteUser; }
  void SetCanDeleteUser(bool value) { FCanDeleteUser = value; }
  bool GetCanEditUser() const { return FCanEditUser; }
  void SetCanEditUser(bool value) { FCanEditUser = value; }
  bool GetCanAddGroup() const { return FCanAddGroup; }
  void SetCanAddGroup(bool value) { FCanAddGroup = value; }
  bool GetCanEditGroup() const { return FCanEditGroup; }
  void SetCanEditGroup(bool value) { FCanEditGroup = value; }
  bool GetCanDeleteGroup() const { return FCanDeleteGroup; }
  void SetCanDeleteGroup(bool value) { FCanDeleteGroup = value; }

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

  // Relays of the page's events: the host always receives this component as Sender.
  void TriggerUserAdded(rtl::TObject* Sender, std::string UserName);
  void TriggerUserDeleted(rtl::TObject* Sender, std::string UserName);
  void TriggerUserEdited(rtl::TObject* Sender, std::string UserName);
  void TriggerGroupAdded(rtl::TObject* Sender, std::string GroupName);
  void TriggerGroupDeleted(rtl::TObject* Sender, std::string GroupName);
  void TriggerGroupEdited(rtl::TObject* Sender, std::string GroupName);

 private:
  rtl::TComponentRef<core::TzylSecurityManager> FSecurityManager{this};
  std::string FFormCaption;
  std::string FUsersCaption;
  std::string FGroupsCaption;
  std::string FMembershipCaption;
  bool FShowGroups;
  TzylUserEvent FOnUserAdded;
  TzylUserEvent FOnUserDeleted;
  TzylUserEvent FOnUserEdited;
  TzylGroupEvent FOnGroupAdded;
  TzylGroupEvent FOnGroupDeleted;
  TzylGroupEvent FOnGroupEdited;
  bool FCanAddUser;
  bool FCanDeleteUser;
  bool FCanEditUser;
  bool FCanAddGroup;
  bool FCanEditGroup;
  bool FCanDeleteGroup;
};

// Makes the dialog component readable from stored forms.
void RegisterSecurityDialogClasses();

}  // namespace secdlg

#pragma GCC visibility pop
