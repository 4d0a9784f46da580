// The sample form's handlers and the sample application's set-up.
#include "platform/web/server/sample/SampleApplication.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/InternalFiles.h"
#include "platform/web/Session.h"

namespace web::sample {

const rtl::TResourceTable& SampleResources();

const rtl::TClassInfo& TServerSampleForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TServerSampleForm, TIWAppForm>("TServerSampleForm")
          .Field("IWImageFile1", &TServerSampleForm::IWImageFile1)
          .Field("lbTitle", &TServerSampleForm::lbTitle)
          .Field("lbName", &TServerSampleForm::lbName)
          .Field("edName", &TServerSampleForm::edName)
          .Field("lbGreeting", &TServerSampleForm::lbGreeting)
          .Field("lbSecret", &TServerSampleForm::lbSecret)
          .Field("edSecret", &TServerSampleForm::edSecret)
          .Field("btCount", &TServerSampleForm::btCount)
          .Field("btReset", &TServerSampleForm::btReset)
          .Field("lbCount", &TServerSampleForm::lbCount)
          .Field("btSignIn", &TServerSampleForm::btSignIn)
          .Field("btSignOut", &TServerSampleForm::btSignOut)
          .Field("lbSignedIn", &TServerSampleForm::lbSignedIn)
          .Method("ServerSampleFormCreate", &TServerSampleForm::ServerSampleFormCreate)
          .Method("ServerSampleFormRender", &TServerSampleForm::ServerSampleFormRender)
          .Method("edNameAsyncKeyUp", &TServerSampleForm::edNameAsyncKeyUp)
          .Method("btCountClick", &TServerSampleForm::btCountClick)
          .Method("btResetClick", &TServerSampleForm::btResetClick)
          .Method("btSignInClick", &TServerSampleForm::btSignInClick)
          .Method("btSignOutClick", &TServerSampleForm::btSignOutClick);
  return info;
}

void TServerSampleForm::ServerSampleFormCreate(rtl::TObject* /*sender*/) {
  gInternalFiles.Add("IW_GFX_sample", kSamplePictureURL);
}

void TServerSampleForm::ServerSampleFormRender(rtl::TObject* /*sender*/) {
  lbCount->SetCaption("Clicks: " + std::to_string(FCount));
  lbSignedIn->SetCaption(GetSession().IsSignedIn() ? "Signed in" : "Not signed in");
  btReset->SetEnabled(FCount > 0);
}

void TServerSampleForm::edNameAsyncKeyUp(rtl::TObject* /*sender*/, rtl::TStrings* /*params*/) {
  const std::string& name = edName->GetText();
  lbGreeting->SetCaption(name.empty() ? std::string() : "Hello, " + name);
}

void TServerSampleForm::btCountClick(rtl::TObject* /*sender*/) {
  ++FCount;
}

void TServerSampleForm::btResetClick(rtl::TObject* /*sender*/) {
  FCount = 0;
}

void TServerSampleForm::btSignInClick(rtl::TObject* /*sender*/) {
  // A real host checks the password here; the sample only shows the session taking a new id.
  GetSession().SetSignedIn(true);
  GetSession().RenewId();
}

void TServerSampleForm::btSignOutClick(rtl::TObject* /*sender*/) {
  GetSession().Terminate();
}

SampleApplication::SampleApplication() : FModule("web_server_sample", {&SampleResources()}) {
  rtl::RegisterModule(FModule);
  FApplication.SetMainFormClass<TServerSampleForm>();
}

SampleApplication::~SampleApplication() {
  rtl::UnregisterModule(FModule);
}

}  // namespace web::sample
