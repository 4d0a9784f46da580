// The demo web application: links the package module (which registers its resources, the
// dialogs' pages and the pictures they show, while it is mapped) and initializes its units for
// the application's lifetime; registers the demo's own resource module (its pages and their style sheet), the package's
// icon as every page's icon, and the classes the page resources name,
// gives each session its TDemoSession, and starts a session at the sign-in page, or at the main
// page once signed in, so no page is reachable before signing in. Each request of a signed-in
// session first checks its user (TDemoSession::CheckRequest); a session that fails ends, and the
// browser gets the sign-in page with kSessionEnded. One at a time in a process:
// the package is initialized for the application's lifetime.
#pragma once

#include <string>

#include "apps/demo/DemoSession.h"
#include "platform/rtl/Resources.h"
#include "platform/web/Application.h"

namespace demo {

const rtl::TResourceTable& DemoResources();

// Where the demo's pages find their style sheet and the package's icon.
inline constexpr const char* kDemoStyleSheetURL = "/files/demo.css";
inline constexpr const char* kIconURL = "/files/iwsec.ico";

class DemoApplication {
 public:
  // Serves the store of `storage`, which PrepareStore made ready.
  explicit DemoApplication(std::unique_ptr<DemoStorage> storage,
                           core::TSignInThrottleSettings throttle = {});
  // Serves the SQLite file at `storePath`.
  explicit DemoApplication(const std::string& storePath,
                           core::TSignInThrottleSettings throttle = {});
  DemoApplication(const DemoApplication&) = delete;
  DemoApplication& operator=(const DemoApplication&) = delete;
  ~DemoApplication();

  web::WebApplication& Application() { return FApplication; }
  DemoContext& Context() { return FContext; }

 private:
  rtl::TResourceModule FModule;
  DemoContext FContext;
  // Last: its sessions use the context and the module's resources.
  web::WebApplication FApplication;
};

}  // namespace demo
