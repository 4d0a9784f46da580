// Signing in: the throttle first, then the security manager.
#include "apps/demo/uDemoSignIn.h"

#include "apps/demo/DemoSession.h"
#include "apps/demo/uDemoMain.h"
#include "platform/rtl/ClassBuilder.h"

namespace demo {

const rtl::TClassInfo& TDemoSignInForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDemoSignInForm, web::TIWAppForm>("TDemoSignInForm")
          .Field("lbTitle", &TDemoSignInForm::lbTitle)
          .Field("lbUserName", &TDemoSignInForm::lbUserName)
          .Field("edUserName", &TDemoSignInForm::edUserName)
          .Field("lbPassword", &TDemoSignInForm::lbPassword)
          .Field("edPassword", &TDemoSignInForm::edPassword)
          .Field("btSignIn", &TDemoSignInForm::btSignIn)
          .Field("lbMessage", &TDemoSignInForm::lbMessage)
          .Method("btSignInClick", &TDemoSignInForm::btSignInClick);
  return info;
}

void TDemoSignInForm::btSignInClick(rtl::TObject* /*Sender*/) {
  TDemoSession& data = DemoSessionOf(GetSession());
  const std::string userName = edUserName->GetText();
  const std::string password = edPassword->GetText();
  // The password never travels back to the browser.
  edPassword->SetText(std::string());
  // Slowed per user at an address and per address, never for the user from everywhere: a
  // throttled attempt and a wrong password get the same message.
  if (!data.Context().Throttle.Attempt(userName, GetSession().GetClientAddress(),
                                       [&] { return data.SignIn(userName, password); })) {
    lbMessage->SetCaption(kSignInFailed);
    return;
  }
  GetSession().RenewId();
  GetSession().SetSignedIn(true);
  GetSession().Show(GetSession().CreateForm<TDemoMainForm>());
  Release();
}

}  // namespace demo
