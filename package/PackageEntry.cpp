// The module's entry points for its loader, and the registration of its resources while it is
// mapped, whether a loader maps it or a program links it.
#include "package/PackageEntry.h"

#include "change_password/uIWChangePasswordDlg.h"
#include "design_time/uIWSecuReg.h"
#include "form_policy/uIWFormPolicyDlg.h"
#include "package/PackageResources.h"
#include "package/PackageUnits.h"
#include "platform/rtl/Resources.h"
#include "security_dialog/uIWSecDlg.h"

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

// The designer reads stored forms holding the dialogs, so they become creatable by name too.
RTL_PACKAGE_ENTRY void Register() {
  secdlg::RegisterSecurityDialogClasses();
  formpolicy::RegisterFormPolicyDialogClasses();
  changepassword::RegisterChangePasswordDialogClasses();
  dt::Register();
}
