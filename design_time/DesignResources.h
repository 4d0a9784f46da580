// The design-time resources of the package: the about box's form and its banner bitmap.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Resources.h"

namespace dt {

const rtl::TResourceTable& DesignResources();

}  // namespace dt

#pragma GCC visibility pop
