// A small web application to serve: one form with a picture from the internal files, a greeting
// that follows typing (asynchronous key-up), a password box, a counter, a button that asks for
// confirmation, and sign-in and sign-out buttons that renew and end the session. The sample
// program, the server's tests, the load benchmark and the fuzz target all serve it.
#pragma once

#include "platform/rtl/Resources.h"
#include "platform/web/Application.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

namespace web::sample {

class TServerSampleForm : public TIWAppForm {
  RTL_CLASS(TServerSampleForm)

 public:
  using TIWAppForm::TIWAppForm;

  TIWImageFile* IWImageFile1 = nullptr;
  TIWLabel* lbTitle = nullptr;
  TIWLabel* lbName = nullptr;
  TIWEdit* edName = nullptr;
  TIWLabel* lbGreeting = nullptr;
  TIWLabel* lbSecret = nullptr;
  TIWEdit* edSecret = nullptr;
  TIWButton* btCount = nullptr;
  TIWButton* btReset = nullptr;
  TIWLabel* lbCount = nullptr;
  TIWButton* btSignIn = nullptr;
  TIWButton* btSignOut = nullptr;
  TIWLabel* lbSignedIn = nullptr;

  void ServerSampleFormCreate(rtl::TObject* sender);
  void ServerSampleFormRender(rtl::TObject* sender);
  void edNameAsyncKeyUp(rtl::TObject* sender, rtl::TStrings* params);
  void btCountClick(rtl::TObject* sender);
  void btResetClick(rtl::TObject* sender);
  void btSignInClick(rtl::TObject* sender);
  void btSignOutClick(rtl::TObject* sender);

  // The clicks on Count since the last reset.
  int GetCount() const { return FCount; }

 private:
  int FCount = 0;
};

// The URL of the sample's picture.
inline constexpr std::string_view kSamplePictureURL = "/files/sample.gif";

// A web application whose sessions start at TServerSampleForm. Registers the sample's resources
// (its form and picture) for its lifetime, and the picture under kSamplePictureURL.
class SampleApplication {
 public:
  SampleApplication();
  SampleApplication(const SampleApplication&) = delete;
  SampleApplication& operator=(const SampleApplication&) = delete;
  ~SampleApplication();

  WebApplication& Application() { return FApplication; }

 private:
  rtl::TResourceModule FModule;
  WebApplication FApplication;
};

}  // namespace web::sample
