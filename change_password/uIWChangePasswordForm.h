// The change-password page: the signed-in user types the current password once and the new one
// twice. OK checks the current password against the stored hash (never against a stored
// password), refuses a confirmation that differs and a new password that the store's password
// rules refuse, each with its sentence in the message line under the header band, and otherwise
// sets the new password and closes the page. Cancel closes it and changes nothing. The boxes are
// masked and what was typed never travels back to the browser.
#pragma once
#pragma GCC visibility push(default)

#include "core/SecurityManager.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/web/Containers.h"
#include "platform/web/DataControls.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

namespace changepassword {

// What the message line says when OK refuses.
inline constexpr const char* kWrongCurrentPassword = "The current password is not correct.";
inline constexpr const char* kPasswordsDiffer = "The passwords do not match.";

class TIWChangePasswordForm : public web::TIWAppForm {
  RTL_CLASS(TIWChangePasswordForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  // --- Controls, bound by name from the form's resource.
  web::TIWRegion* IWRegion2 = nullptr;
  web::TIWImageFile* IWImageFile1 = nullptr;
  web::TIWLabel* lbFormPolicy = nullptr;
  web::TIWRegion* IWRegion1 = nullptr;
  // Empty until OK refuses; then the reason.
  web::TIWLabel* lbMessage = nullptr;
  web::TIWLabel* lbCurrentPassword = nullptr;
  web::TIWDBEdit* edCurrentPassword = nullptr;
  web::TIWLabel* lbNewPassword = nullptr;
  web::TIWDBEdit* edNewPassword = nullptr;
  web::TIWLabel* lbConfirmPassword = nullptr;
  web::TIWDBEdit* edConfirmPassword = nullptr;
  web::TIWButton* btOK = nullptr;
  web::TIWButton* btCancel = nullptr;

  // The manager whose signed-in user changes the password, set by the dialog's Execute. Not
  // owned; its removal notice clears it, and OK then changes nothing.
  rtl::TComponentRef<core::TzylSecurityManager> FSecurityManager{this};

  // --- Events of the form and its controls.
  // Registers the header band's key picture with the internal files.
  void IWAppFormCreate(rtl::TObject* Sender);
  // Empties the boxes, then changes the password and closes the page, or shows why not in
  // lbMessage and stays open: a wrong current password, a confirmation that differs, a new
  // password the rules refuse (core::EPasswordRefused). Raises rtl::Exception ("You must specify
  // a Security Controller") when the manager has gone; any other error of the store propagates
  // and the page stays open.
  void btOKClick(rtl::TObject* Sender);
  // Closes the page; nothing is changed.
  void btCancelClick(rtl::TObject* Sender);

 private:
  void ForgetTypedPasswords();
};

}  // namespace changepassword

#pragma GCC visibility pop
