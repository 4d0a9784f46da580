// The host's own sign-in page. A wrong password, an unknown user and a disabled user all get
// kSignInFailed, and so does an attempt while the throttle has shut the user's name or the
// client's address. A successful sign-in gives the session a new id and shows the main page.
#pragma once

#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

namespace demo {

inline constexpr const char* kSignInFailed = "Sign-in failed.";

class TDemoSignInForm : public web::TIWAppForm {
  RTL_CLASS(TDemoSignInForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWLabel* lbTitle = nullptr;
  web::TIWLabel* lbUserName = nullptr;
  web::TIWEdit* edUserName = nullptr;
  web::TIWLabel* lbPassword = nullptr;
  web::TIWEdit* edPassword = nullptr;
  web::TIWButton* btSignIn = nullptr;
  web::TIWLabel* lbMessage = nullptr;

  void btSignInClick(rtl::TObject* Sender);
};

}  // namespace demo
