// What every session of the demo holds: its own connection to the shared store file, a security
// manager bound to the default layout on it, its audit trail on the same connection, and the line
// that tells what the administration page last did. The application-wide parts (the store's path,
// the sign-in throttle) live in DemoContext, which outlives every session.
#pragma once

#include <memory>
#include <string>

#include "apps/demo/Audit.h"
#include "apps/demo/Throttle.h"
#include "core/SecurityManager.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/rtl/Component.h"
#include "platform/web/Session.h"

namespace demo {

struct DemoContext {
  std::string StorePath;
  SignInThrottle Throttle;
};

class TDemoSession : public rtl::TComponent {
  RTL_CLASS(TDemoSession)

 public:
  // Binds a manager to the store at `context.StorePath`; the data sets open when first used.
  explicit TDemoSession(DemoContext& context);

  DemoContext& Context() const { return FContext; }
  core::TzylSecurityManager& Manager() const { return *FManager; }
  AuditTrail& Audit() { return FAudit; }
  bool IsSignedIn() const { return !FManager->GetCurrentUser().empty(); }

  // What the administration page last did, e.g. "User bob was deleted"; empty before.
  const std::string& GetLastEvent() const { return FLastEvent; }
  // Sets the line and appends the change to the audit trail as done by the signed-in user.
  void RecordChange(const std::string& kind, const std::string& verb, const std::string& name);

 private:
  DemoContext& FContext;
  db::TSQLiteConnection* FConnection;   // owned by this
  core::TzylSecurityManager* FManager;  // owned by this
  AuditTrail FAudit;                    // on FConnection
  std::string FLastEvent;
};

// The demo data of `session`. Raises rtl::EInvalidCast for a session of another application.
TDemoSession& DemoSessionOf(web::Session& session);

}  // namespace demo
