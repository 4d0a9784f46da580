// The editor of a form policy's Policies property in the Object Inspector. It shows and expands
// the collection as any sub-object does; its dialog comes with the form policy editors.
#pragma once

#include "platform/ide/PropertyEditors.h"

namespace dt {

class TzylIWFormPolicyProperty : public ide::TClassProperty {
  RTL_CLASS(TzylIWFormPolicyProperty)
};

}  // namespace dt
