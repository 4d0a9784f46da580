#include "design_time/uIWFormPolicyEditor.h"

#include "core/FormPolicy.h"
#include "design_time/DataSetStates.h"
#include "design_time/uIWFormPolicyDesignerProp.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Strings.h"

namespace dt {

void TzylFormPolicyEditor::ExecuteVerb(int Index) {
  TDataSetStates states({&RequirePermissionDataSet(rtl::As<core::TzylFormPolicy>(GetComponent()))});
  states.OpenAll();
  if (Index == 0) {
    Edit();
    GetDesigner().Modified();
  }
}

std::string TzylFormPolicyEditor::GetVerb(int Index) {
  return Index == 0 ? "Edit Form Policy..." : std::string();
}

int TzylFormPolicyEditor::GetVerbCount() {
  return 1;
}

void TzylFormPolicyEditor::EditProperty(ide::TPropertyEditor& Prop, bool& Continue) {
  if (rtl::SameText(Prop.GetName(), "POLICIES")) {
    Prop.Edit();
    Continue = false;
  }
}

const rtl::TClassInfo& TzylFormPolicyEditor::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylFormPolicyEditor, ide::TDefaultEditor>("TzylFormPolicyEditor");
  return info;
}

}  // namespace dt
