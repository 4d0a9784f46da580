// The check every dialog and page of the package makes before it works on the store: the manager
// it was given may have been destroyed by its owner since (its guarded reference then reads null),
// and it says so with the dialogs' one error instead of reaching for it.
#pragma once
#pragma GCC visibility push(default)

#include "core/SecurityManager.h"
#include "platform/rtl/Exceptions.h"

namespace core {

// The error of a dialog or page without a manager.
inline rtl::Exception NoManagerError() {
  return rtl::Exception("You must specify a Security Controller");
}

// `manager`; raises NoManagerError() when it is null.
inline TzylSecurityManager& RequireManager(TzylSecurityManager* manager) {
  if (manager == nullptr) {
    throw NoManagerError();
  }
  return *manager;
}

}  // namespace core

#pragma GCC visibility pop
