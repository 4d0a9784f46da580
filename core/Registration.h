// Makes the store's components readable from stored forms by class name: the security manager
// and the form policy (their bindaries and policies are streamed nested in them).
#pragma once

namespace core {

void RegisterStoreClasses();

}  // namespace core
