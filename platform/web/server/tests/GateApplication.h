// An application for the tests of handling: its sessions show a page whose button's handler
// waits at the test's gate, so that a test can keep handlers running as long as it needs.
#pragma once

#include "platform/web/Application.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"
#include "platform/web/server/tests/Waiting.h"
#include "platform/web/testing/TestSession.h"

namespace web::testing {

class TGateForm : public TIWAppForm {
  RTL_CLASS(TGateForm)

 public:
  using TIWAppForm::TIWAppForm;

  TIWButton* btWait = nullptr;
  // Where a click waits; set by the application.
  Gate* HeldAt = nullptr;

  void btWaitClick(rtl::TObject* sender);
};

class GateApplication {
 public:
  // `gate` must outlive the application.
  explicit GateApplication(Gate& gate);

  WebApplication& Application() { return FApplication; }

 private:
  TScopedModule FModule;
  WebApplication FApplication;
};

}  // namespace web::testing
