// The framework's embedded files: its client script (IWSEC_JS) and style sheet (IWSEC_CSS).
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Resources.h"

namespace web {

const rtl::TResourceTable& FrameworkResources();

}  // namespace web

#pragma GCC visibility pop
