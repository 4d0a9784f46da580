#include "design_time/uIWFormPolicyDesignerProp.h"

#include "platform/rtl/ClassBuilder.h"

namespace dt {

const rtl::TClassInfo& TzylIWFormPolicyProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylIWFormPolicyProperty, ide::TClassProperty>("TzylIWFormPolicyProperty");
  return info;
}

}  // namespace dt
