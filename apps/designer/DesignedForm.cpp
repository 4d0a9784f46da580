#include "apps/designer/DesignedForm.h"

#include "platform/rtl/ClassBuilder.h"

namespace designer {

const rtl::TClassInfo& TDesignedForm::StaticClassInfo() {
  using T = TDesignedForm;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, rtl::TComponent>("TDesignedForm")
                                          .Property("Title", &T::FTitle)
                                          .Property("Width", &T::FWidth)
                                          .Default(0)
                                          .Property("Height", &T::FHeight)
                                          .Default(0)
                                          .Property("LockUntilLoaded", &T::FLockUntilLoaded)
                                          .Default(false)
                                          .Property("LockOnSubmit", &T::FLockOnSubmit)
                                          .Default(false)
                                          .Event("OnCreate", &T::FOnCreate)
                                          .Event("OnRender", &T::FOnRender);
  return info;
}

}  // namespace designer
