// The web layer's exception class: misuse of the framework by a form or host (releasing a form
// that is not shown, a tab page outside a tab control, a click script it cannot honour) raises
// EWebError with a message that says what to change.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Exceptions.h"

namespace web {

class EWebError : public rtl::Exception {
  using rtl::Exception::Exception;
};

}  // namespace web

#pragma GCC visibility pop
