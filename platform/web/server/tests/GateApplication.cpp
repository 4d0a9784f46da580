// The gate page and its application.
#include "platform/web/server/tests/GateApplication.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Session.h"

namespace web::testing {

const rtl::TResourceTable& GateResources();

const rtl::TClassInfo& TGateForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TGateForm, TIWAppForm>("TGateForm")
                                          .Field("btWait", &TGateForm::btWait)
                                          .Method("btWaitClick", &TGateForm::btWaitClick);
  return info;
}

void TGateForm::btWaitClick(rtl::TObject* /*sender*/) {
  HeldAt->Pass();
}

GateApplication::GateApplication(Gate& gate) : FModule("web_server_tests", {&GateResources()}) {
  FApplication.SetMainForm([&gate](Session& session) {
    auto form = session.CreateForm<TGateForm>();
    form->HeldAt = &gate;
    return form;
  });
}

}  // namespace web::testing
