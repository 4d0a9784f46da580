// The form resources of the form policy designer, for the module that holds the dialog.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Resources.h"

namespace formpolicy {

const rtl::TResourceTable& FormResources();

}  // namespace formpolicy

#pragma GCC visibility pop
