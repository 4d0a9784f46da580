// The package module's entry points, for a program that links the module instead of loading it:
// such a host calls Initialize once it starts using the package and Finalize when it is done, as
// a loader does; a designer calls Register with its registry in scope (ide::TRegistryScope).
// Mapping the module already registered its resources.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Units.h"

RTL_PACKAGE_ENTRY void Initialize();
RTL_PACKAGE_ENTRY void Finalize();
RTL_PACKAGE_ENTRY const rtl::TPackageInfoTable* GetPackageInfoTable();
RTL_PACKAGE_ENTRY void Register();

#pragma GCC visibility pop
