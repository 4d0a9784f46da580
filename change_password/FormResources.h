// The form resource of the change-password page, for the module that holds the dialog.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Resources.h"

namespace changepassword {

const rtl::TResourceTable& FormResources();

}  // namespace changepassword

#pragma GCC visibility pop
