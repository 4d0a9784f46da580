// The check the form policy dialog and its page make before they work on a form policy: the one
// they were given may have been destroyed by its owner since (its guarded reference then reads
// null), and they say so instead of reaching for it.
#pragma once
#pragma GCC visibility push(default)

#include "core/FormPolicy.h"
#include "platform/rtl/Exceptions.h"

namespace formpolicy {

// `formPolicy`; raises rtl::Exception ("You must specify a Form Policy") when it is null.
inline core::TzylFormPolicy& RequireFormPolicy(core::TzylFormPolicy* formPolicy) {
  if (formPolicy == nullptr) {
    throw rtl::Exception("You must specify a Form Policy");
  }
  return *formPolicy;
}

}  // namespace formpolicy

#pragma GCC visibility pop
