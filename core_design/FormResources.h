// The form resources of the store's design-time dialogs, for the module that holds them.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Resources.h"

namespace coredesign {

const rtl::TResourceTable& FormResources();

}  // namespace coredesign

#pragma GCC visibility pop
