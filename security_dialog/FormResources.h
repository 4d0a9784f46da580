// The form resources of the security administration dialog's pages, for the module that holds
// the dialog.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Resources.h"

namespace secdlg {

const rtl::TResourceTable& FormResources();

}  // namespace secdlg

#pragma GCC visibility pop
