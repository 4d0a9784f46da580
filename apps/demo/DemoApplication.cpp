// The demo's resource modules, session data and first page.
#include "apps/demo/DemoApplication.h"

#include "apps/demo/uDemoMain.h"
#include "apps/demo/uDemoSignIn.h"
#include "package/PackageEntry.h"
#include "platform/web/InternalFiles.h"

namespace demo {

DemoApplication::DemoApplication(const std::string& storePath,
                                 core::TSignInThrottleSettings throttle)
    : DemoApplication(std::make_unique<SQLiteStorage>(storePath), throttle) {}

DemoApplication::DemoApplication(std::unique_ptr<DemoStorage> storage,
                                 core::TSignInThrottleSettings throttle)
    : FModule("demo", {&DemoResources()}), FContext(std::move(storage), throttle) {
  // The package's units initialize the platform's too, whose start-up registers their classes.
  Initialize();
  rtl::RegisterModule(FModule);
  web::gInternalFiles.Add("DEMO_CSS", kDemoStyleSheetURL);
  web::gInternalFiles.Add("MAINICON", kIconURL);
  FApplication.SetIconURL(kIconURL);
  FApplication.SetSessionData(
      [this](web::Session&) { return std::make_unique<TDemoSession>(FContext); });
  FApplication.SetSessionCheck(
      [](web::Session& session) { return DemoSessionOf(session).CheckRequest(); });
  FApplication.SetMainForm([](web::Session& session) -> std::unique_ptr<web::TIWAppForm> {
    if (DemoSessionOf(session).IsSignedIn()) {
      return session.CreateForm<TDemoMainForm>();
    }
    return session.CreateForm<TDemoSignInForm>();
  });
}

DemoApplication::~DemoApplication() {
  rtl::UnregisterModule(FModule);
  Finalize();
}

}  // namespace demo
