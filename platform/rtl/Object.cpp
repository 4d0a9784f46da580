// Type information of the hierarchy's roots and the assignment protocol of TPersistent.
#include "platform/rtl/Object.h"

#include "platform/rtl/ClassBuilder.h"

namespace rtl {

const TClassInfo& TObject::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TObject, TObject>("TObject");
  return info;
}

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TPersistent, TObject>("TPersistent");
  return info;
}

void TPersistent::Assign(const TPersistent* source) {
  if (source == nullptr) {
    AssignError(nullptr);
  }
  source->AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
  dest.AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const {
  const std::string sourceName = source != nullptr ? source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

}  // namespace rtl
