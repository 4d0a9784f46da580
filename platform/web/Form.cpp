// Application forms: creation from the resource (every declared component field set), the layout
// reference and release.
#include "platform/web/Form.h"

#include <string_view>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streaming.h"
#include "platform/web/Layout.h"
#include "platform/web/Registration.h"
#include "platform/web/Session.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

// A published field that the resource did not set would be a null pointer in the first handler
// that uses it; saying so when the form is created names the mismatch instead.
void CheckFieldsSet(const TIWAppForm& form, std::string_view resourceName) {
  for (const rtl::TFieldInfo* field : form.ClassInfo().AllFields()) {
    if (field->Get(form) == nullptr) {
      throw EWebError("The form " + form.ClassName() + " declares the component " + field->Name +
                      ", which its form resource " + std::string(resourceName) +
                      " does not define");
    }
  }
}

}  // namespace

const rtl::TClassInfo& TIWAppForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWAppForm, rtl::TComponent>("TIWAppForm")
          .Property("Title", &TIWAppForm::FTitle)
          .Reference("LayoutMgr", &TIWAppForm::GetLayoutMgr, &TIWAppForm::SetLayoutMgr)
          .Property("StyleSheet", &TIWAppForm::FStyleSheet)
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
  FLayoutMgr = value;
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
  CheckFieldsSet(*this, resource->Name);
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
