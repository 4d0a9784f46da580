// The framework's embedded files: its client script (IWSEC_JS) and style sheet (IWSEC_CSS).
#pragma once

#include "platform/rtl/Resources.h"

namespace web {

const rtl::TResourceTable& FrameworkResources();

}  // namespace web
