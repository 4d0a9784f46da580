// The change-password page's handlers.
#include "change_password/uIWChangePasswordForm.h"

#include "core/Passwords.h"
#include "core/RequireManager.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/InternalFiles.h"

namespace changepassword {

const rtl::TClassInfo& TIWChangePasswordForm::StaticClassInfo() {
  using T = TIWChangePasswordForm;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, web::TIWAppForm>("TIWChangePasswordForm")
          .Field("IWRegion2", &T::IWRegion2)
          .Field("IWImageFile1", &T::IWImageFile1)
          .Field("lbFormPolicy", &T::lbFormPolicy)
          .Field("IWRegion1", &T::IWRegion1)
          .Field("lbMessage", &T::lbMessage)
          .Field("lbCurrentPassword", &T::lbCurrentPassword)
          .Field("edCurrentPassword", &T::edCurrentPassword)
          .Field("lbNewPassword", &T::lbNewPassword)
          .Field("edNewPassword", &T::edNewPassword)
          .Field("lbConfirmPassword", &T::lbConfirmPassword)
          .Field("edConfirmPassword", &T::edConfirmPassword)
          .Field("btOK", &T::btOK)
          .Field("btCancel", &T::btCancel)
          .Method("btCancelClick", &T::btCancelClick)
          .Method("btOKClick", &T::btOKClick)
          .Method("IWAppFormCreate", &T::IWAppFormCreate);
  return info;
}

void TIWChangePasswordForm::IWAppFormCreate(rtl::TObject*) {
  web::gInternalFiles.Add("IW_GFX_permission", "/files/permission.gif");
}

void TIWChangePasswordForm::btOKClick(rtl::TObject*) {
  const std::string current = edCurrentPassword->GetText();
  const std::string typed = edNewPassword->GetText();
  const std::string confirmed = edConfirmPassword->GetText();
  // Whatever comes of it, nothing typed stays on the page for a later OK.
  ForgetTypedPasswords();
  lbMessage->SetCaption("");
  core::TzylSecurityManager& manager = core::RequireManager(FSecurityManager);
  // Verified against the stored hash in constant time; no stored password is ever compared.
  if (!manager.CheckCurrentPassword(current)) {
    lbMessage->SetCaption(kWrongCurrentPassword);
    return;
  }
  if (typed != confirmed) {
    lbMessage->SetCaption(kPasswordsDiffer);
    return;
  }
  try {
    manager.ModifyPassword(typed);
  } catch (const core::EPasswordRefused& refusal) {
    lbMessage->SetCaption(refusal.Message());
    return;
  }
  Release();
}

void TIWChangePasswordForm::btCancelClick(rtl::TObject*) {
  ForgetTypedPasswords();
  Release();
}

void TIWChangePasswordForm::ForgetTypedPasswords() {
  for (web::TIWDBEdit* box : {edCurrentPassword, edNewPassword, edConfirmPassword}) {
    box->SetText("");
  }
}

}  // namespace changepassword
