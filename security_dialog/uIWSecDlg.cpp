// The security administration dialog component.
#include "security_dialog/uIWSecDlg.h"

#include "core/RequireManager.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Session.h"
#include "security_dialog/uIWSecDlgForm.h"

namespace secdlg {

const rtl::TClassInfo& TzylIWSecurityDlg::StaticClassInfo() {
  using T = TzylIWSecurityDlg;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, rtl::TComponent>("TzylIWSecurityDlg")
          .Property("CanAddUser", &T::FCanAddUser)
          .Default(true)
          .Property("CanDeleteUser", &T::FCanDeleteUser)
          .Default(true)
          .Property("CanEditUser", &T::FCanEditUser)
          .Default(true)
          .Property("CanAddGroup", &T::FCanAddGroup)
          .Default(true)
          .Property("CanDeleteGroup", &T::FCanDeleteGroup)
          .Default(true)
          .Property("CanEditGroup", &T::FCanEditGroup)
          .Default(true)
          .Property("FormCaption", &T::FFormCaption)
          .Property("UsersCaption", &T::FUsersCaption)
          .Property("GroupsCaption", &T::FGroupsCaption)
          .Property("MembershipCaption", &T::FMembershipCaption)
          .Property("ShowGroups", &T::FShowGroups)
          .Default(true)
          .Reference("SecurityManager", &T::GetSecurityManager, &T::SetSecurityManager)
          .Event("OnUserAdded", &T::FOnUserAdded)
          .Event("OnUserDeleted", &T::FOnUserDeleted)
          .Event("OnUserEdited", &T::FOnUserEdited)
          .Event("OnGroupAdded", &T::FOnGroupAdded)
          .Event("OnGroupDeleted", &T::FOnGroupDeleted)
          .Event("OnGroupEdited", &T::FOnGroupEdited)
          .Method("TriggerUserAdded", &T::TriggerUserAdded)
          .Method("TriggerUserDeleted", &T::TriggerUserDeleted)
          .Method("TriggerUserEdited", &T::TriggerUserEdited)
          .Method("TriggerGroupAdded", &T::TriggerGroupAdded)
          .Method("TriggerGroupDeleted", &T::TriggerGroupDeleted)
          .Method("TriggerGroupEdited", &T::TriggerGroupEdited);
  return info;
}

TzylIWSecurityDlg::TzylIWSecurityDlg(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  FShowGroups = true;
  FFormCaption = "Security Settings";
  FUsersCaption = "Users";
  FGroupsCaption = "Groups";
  FMembershipCaption = "Membership";
  FCanAddUser = true;
  FCanDeleteUser = true;
  FCanEditUser = true;
  FCanAddGroup = true;
  FCanEditGroup = true;
  FCanDeleteGroup = true;
}

bool TzylIWSecurityDlg::Execute() {
  core::RequireManager(FSecurityManager).CheckBindings();
  web::Session& session = web::SessionOf(*this);

  std::unique_ptr<TIWSecDlgForm> form = session.CreateForm<TIWSecDlgForm>();
  core::TzylUserBindary& users = *FSecurityManager->GetUserBindary();
  core::TzylGroupBindary& groups = *FSecurityManager->GetGroupBindary();
  for (core::TzylBindary* bindary :
       {static_cast<core::TzylBindary*>(&users),
        static_cast<core::TzylBindary*>(users.GetUserPermissions()),
        static_cast<core::TzylBindary*>(FSecurityManager->GetPermissionBindary()),
        static_cast<core::TzylBindary*>(&groups),
        static_cast<core::TzylBindary*>(groups.GetGroupPermissions()),
        static_cast<core::TzylBindary*>(groups.GetGroupMembershipBindary())}) {
    bindary->GetDataSet()->Open();
  }
  FSecurityManager->WatchPosts();

  form->SecurityManager = FSecurityManager;
  form->SetOnUserAdded(TzylUserEvent(this, &TzylIWSecurityDlg::TriggerUserAdded));
  form->SetOnUserDeleted(TzylUserEvent(this, &TzylIWSecurityDlg::TriggerUserDeleted));
  form->SetOnUserEdited(TzylUserEvent(this, &TzylIWSecurityDlg::TriggerUserEdited));
  form->SetOnGroupAdded(TzylGroupEvent(this, &TzylIWSecurityDlg::TriggerGroupAdded));
  form->SetOnGroupDeleted(TzylGroupEvent(this, &TzylIWSecurityDlg::TriggerGroupDeleted));
  form->SetOnGroupEdited(TzylGroupEvent(this, &TzylIWSecurityDlg::TriggerGroupEdited));
  form->IWTabControl1Page1->SetVisible(FShowGroups);
  form->IWTabControl1Page2->SetVisible(FShowGroups);
  form->IWTabControl1Page0->SetTitle(FUsersCaption);
  form->IWTabControl1Page1->SetTitle(FGroupsCaption);
  form->IWTabControl1Page2->SetTitle(FMembershipCaption);
  form->SetTitle(FFormCaption);

  form->btAddUser->SetEnabled(FCanAddUser);
  form->btEditUser->SetEnabled(FCanEditUser);
  form->btRemove->SetEnabled(FCanDeleteUser);
  form->btAddGroup->SetEnabled(FCanAddGroup);
  form->btEditGroup->SetEnabled(FCanEditGroup);
  form->btRemoveGroup->SetEnabled(FCanDeleteGroup);
  form->SetPermissionFlags({.AddUsers = FCanAddUser,
                            .EditUsers = FCanEditUser,
                            .DeleteUsers = FCanDeleteUser,
                            .AddGroups = FCanAddGroup,
                            .EditGroups = FCanEditGroup,
                            .DeleteGroups = FCanDeleteGroup});
  session.Show(std::move(form));
  return false;
}

void TzylIWSecurityDlg::TriggerUserAdded(rtl::TObject*, std::string UserName) {
  FOnUserAdded(this, std::move(UserName));
}
void TzylIWSecurityDlg::TriggerUserDeleted(rtl::TObject*, std::string UserName) {
  FOnUserDeleted(this, std::move(UserName));
}
void TzylIWSecurityDlg::TriggerUserEdited(rtl::TObject*, std::string UserName) {
  FOnUserEdited(this, std::move(UserName));
}
void TzylIWSecurityDlg::TriggerGroupAdded(rtl::TObject*, std::string GroupName) {
  FOnGroupAdded(this, std::move(GroupName));
}
void TzylIWSecurityDlg::TriggerGroupDeleted(rtl::TObject*, std::string GroupName) {
  FOnGroupDeleted(this, std::move(GroupName));
}
void TzylIWSecurityDlg::TriggerGroupEdited(rtl::TObject*, std::string GroupName) {
  FOnGroupEdited(this, std::move(GroupName));
}

void RegisterSecurityDialogClasses() {
  rtl::RegisterClass(TzylIWSecurityDlg::StaticClassInfo());
}

}  // namespace secdlg
