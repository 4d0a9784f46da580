// The change-password dialog component.
#include "change_password/uIWChangePasswordDlg.h"

#include "change_password/uIWChangePasswordForm.h"
#include "core/RequireManager.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Session.h"

namespace changepassword {

const rtl::TClassInfo& TzylIWChangePasswordDlg::StaticClassInfo() {
  using T = TzylIWChangePasswordDlg;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, rtl::TComponent>("TzylIWChangePasswordDlg")
          .Reference("SecurityManager", &T::GetSecurityManager, &T::SetSecurityManager)
          .Property("TitleCaption", &T::FTitleCaption)
          .Property("CurrentPasswordCaption", &T::FCurrPasswordCaption)
          .Property("NewPasswordCaption", &T::FNewPasswordCaption)
          .Property("ConfirmPasswordCaption", &T::FConfirmPasswordCaption)
          .Property("OKButtonCaption", &T::FOkButtonCaption)
          .Property("CancelButtonCaption", &T::FCancelButtonCaption)
          .Reference("LayoutMgr", &T::FLayoutMgr);
  return info;
}

TzylIWChangePasswordDlg::TzylIWChangePasswordDlg(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner) {
  FTitleCaption = "Change Password";
  FCurrPasswordCaption = "Current password:";
  FNewPasswordCaption = "New password:";
  FConfirmPasswordCaption = "Confirm password";
  FOkButtonCaption = "OK";
  FCancelButtonCaption = "Cancel";
}

bool TzylIWChangePasswordDlg::Execute() {
  core::TzylSecurityManager& manager = core::RequireManager(FSecurityManager);
  web::Session& session = web::SessionOf(*this);
  std::unique_ptr<TIWChangePasswordForm> form = session.CreateForm<TIWChangePasswordForm>();
  form->lbCurrentPassword->SetCaption(FCurrPasswordCaption);
  form->lbNewPassword->SetCaption(FNewPasswordCaption);
  form->lbConfirmPassword->SetCaption(FConfirmPasswordCaption);
  form->edCurrentPassword->SetText("");
  form->edNewPassword->SetText("");
  form->edConfirmPassword->SetText("");
  form->btOK->SetCaption(FOkButtonCaption);
  form->btCancel->SetCaption(FCancelButtonCaption);
  form->SetTitle(FTitleCaption);
  form->FSecurityManager = &manager;
  form->SetLayoutMgr(FLayoutMgr);
  session.Show(std::move(form));
  return false;
}

void RegisterChangePasswordDialogClasses() {
  rtl::RegisterClass(TzylIWChangePasswordDlg::StaticClassInfo());
}

}  // namespace changepassword
