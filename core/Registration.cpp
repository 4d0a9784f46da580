#include "core/Registration.h"

#include "core/FormPolicy.h"
#include "core/SecurityManager.h"

namespace core {

void RegisterStoreClasses() {
  rtl::RegisterClass(TzylSecurityManager::StaticClassInfo());
  rtl::RegisterClass(TzylFormPolicy::StaticClassInfo());
}

constinit rtl::TUnit SecurityStoreUnit("SecurityStore", &RegisterStoreClasses);

}  // namespace core
