// Application forms: creation from the resource, the layout reference and release.
#include "platform/web/Form.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streaming.h"
#include "platform/web/Layout.h"
#include "platform/web/Registration.h"
#include "platform/web/Session.h"
#include "platform/web/WebError.h"

namespace web {

const rtl::TClassInfo& TIWAppForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWAppForm, rtl::TComponent>("TIWAppForm")
          .Property("Title", &TIWAppForm::FTitle)
          .Reference("LayoutMgr", &TIWAppForm::GetLayoutMgr, &TIWAppForm::SetLayoutMgr)
          .Property("Width", &TIWAppForm::FWidth)
          .Default(0)
          .Property("Height", &TIWAppForm::FHeight)
          .Default(0)
          .Property("LockUntilLoaded", &TIWAppForm::FLockUntilLoaded)
          .Default(false)
          .Property("LockOnSubmit", &TIWAppForm::FLockOnSubmit)
          .Default(false)
          .Event("OnCreate", &TIWAppForm::FOnCreate)
          .Event("OnRender", &TIWAppForm::FOnRender);
  return info;
}

TIWAppForm::TIWAppForm(const TIWFormCreation& creation)
    : TComponent(nullptr), FSession(creation.GetSession()), FInstance(creation.GetInstance()) {}

void TIWAppForm::SetLayoutMgr(TIWContainerLayout* value) {
  if (value == FLayoutMgr) {
    return;
  }
  if (FLayoutMgr != nullptr) {
    FLayoutMgr->RemoveFreeNotification(this);
  }
  FLayoutMgr = value;
  if (FLayoutMgr != nullptr) {
    FLayoutMgr->FreeNotification(this);
  }
}

void TIWAppForm::Notification(rtl::TComponent* component, rtl::TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == rtl::TOperation::opRemove && component == FLayoutMgr) {
    FLayoutMgr = nullptr;
  }
}

void TIWAppForm::Release() {
  FSession.Release(*this);
}

void TIWAppForm::Initialize() {
  RegisterWebClasses();
  const auto resource = rtl::FindResource(ClassName());
  if (!resource || resource->Kind != rtl::TResourceKind::Form) {
    throw EWebError("The form resource " + ClassName() +
                    " is not registered: embed it with iwsec_resources and register its module");
  }
  rtl::ReadComponentInto(resource->Text(), *this);
  FOnCreate(this);
}

Session& SessionOf(const rtl::TComponent& component) {
  for (const rtl::TComponent* c = &component; c != nullptr; c = c->GetOwner()) {
    if (const auto* form = dynamic_cast<const TIWAppForm*>(c)) {
      return form->GetSession();
    }
  }
  throw EWebError("Component " + component.GetName() + " is not on a web form");
}

}  // namespace web
