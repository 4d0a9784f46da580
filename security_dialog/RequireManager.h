// The check every page of the dialog makes before it works on the store: the manager it was given
// may have been destroyed by its owner since (its guarded reference then reads null), and a page
// says so with the dialog's error instead of reaching for it.
#pragma once

#include "core/SecurityManager.h"
#include "platform/rtl/Exceptions.h"

namespace secdlg {

// The dialog's error for a page without a manager.
inline rtl::Exception NoManagerError() {
  return rtl::Exception("You must specify a Security Controller");
}

// `manager`; raises NoManagerError() when it is null.
inline core::TzylSecurityManager& RequireManager(core::TzylSecurityManager* manager) {
  if (manager == nullptr) {
    throw NoManagerError();
  }
  return *manager;
}

}  // namespace secdlg
