// Makes the store's components readable from stored forms by class name: the security manager
// and the form policy (their bindaries and policies are streamed nested in them).
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Units.h"

namespace core {

void RegisterStoreClasses();

// The store's unit; its start-up registers the classes.
extern rtl::TUnit SecurityStoreUnit;

}  // namespace core

#pragma GCC visibility pop
