// The module's entry points for its loader, and the registration of its resources while it is
// mapped. Built into the shared library only: a program that links the package's rooms directly
// has its own start-up.
#include "design_time/uIWSecuReg.h"
#include "package/PackageResources.h"
#include "package/PackageUnits.h"
#include "platform/rtl/Resources.h"

namespace {

// Mapping and unmapping the module do only this; the list of modules outlives every module.
__attribute__((constructor)) void ModuleMapped() {
  rtl::RegisterModule(pkg::PackageModule());
}
__attribute__((destructor)) void ModuleUnmapped() {
  rtl::UnregisterModule(pkg::PackageModule());
}

}  // namespace

RTL_PACKAGE_UNIT_TABLE(pkg::PackageInfoTable())

RTL_PACKAGE_ENTRY void Register() {
  dt::Register();
}
