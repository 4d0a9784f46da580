// A session's store objects and its record of changes.
#include "apps/demo/DemoSession.h"

#include "core/DefaultStore.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/WebError.h"

namespace demo {

const rtl::TClassInfo& TDemoSession::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDemoSession, rtl::TComponent>("TDemoSession");
  return info;
}

TDemoSession::TDemoSession(DemoContext& context)
    : rtl::TComponent(nullptr),
      FContext(context),
      FConnection(new db::TSQLiteConnection(this)),
      FManager(new core::TzylSecurityManager(this)),
      FAudit(*FConnection) {
  FConnection->SetDatabaseName(context.StorePath);
  core::BindDefaultStore(*FManager, *FConnection, *this);
}

void TDemoSession::RecordChange(const std::string& kind, const std::string& verb,
                                const std::string& name) {
  FLastEvent = kind + " " + name + " was " + verb;
  FAudit.Append(FManager->GetCurrentUser(), kind + " " + verb, name);
}

TDemoSession& DemoSessionOf(web::Session& session) {
  if (session.GetData() == nullptr) {
    throw web::EWebError("The session has no demo data");
  }
  return rtl::As<TDemoSession>(*session.GetData());
}

}  // namespace demo
