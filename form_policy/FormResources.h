// The form resources of the form policy designer, for the module that holds the dialog.
#pragma once

#include "platform/rtl/Resources.h"

namespace formpolicy {

const rtl::TResourceTable& FormResources();

}  // namespace formpolicy
