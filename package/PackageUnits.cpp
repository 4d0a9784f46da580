// The package's units and its unit table.
#include "package/PackageUnits.h"

#include "core/Registration.h"
#include "core_design/PermissionsDlg.h"
#include "platform/db/Registration.h"
#include "platform/desktop/Forms.h"
#include "platform/ide/Registry.h"
#include "platform/web/Registration.h"

namespace pkg {

namespace units {
constinit rtl::TUnit IW14KLDUIDXE9upd("IW14KLDUIDXE9upd");
constinit rtl::TUnit uIWFormPolicyDesignerProp("uIWFormPolicyDesignerProp");
constinit rtl::TUnit ModuleStart("ModuleStart");
constinit rtl::TUnit uIWChangePasswordDlg("uIWChangePasswordDlg");
constinit rtl::TUnit uIWChangePasswordForm("uIWChangePasswordForm");
constinit rtl::TUnit uIWSecDlg("uIWSecDlg");
constinit rtl::TUnit uIWEditGroupForm("uIWEditGroupForm");
constinit rtl::TUnit uIWEditUserForm("uIWEditUserForm");
constinit rtl::TUnit uIWSecDlgForm("uIWSecDlgForm");
constinit rtl::TUnit uIWSecuReg("uIWSecuReg");
constinit rtl::TUnit uIWFormPolicyDlg("uIWFormPolicyDlg");
constinit rtl::TUnit uIWFormPolicyDesigner("uIWFormPolicyDesigner");
constinit rtl::TUnit uIWAboutZYLSecurity("uIWAboutZYLSecurity");
}  // namespace units

const rtl::TPackageInfoTable& PackageInfoTable() {
  using namespace units;
  static rtl::TUnit* const kUnits[] = {
      &ModuleStart,
      // The required packages' units that the package uses.
      &rtl::ClassLibraryUnit,
      &db::DataLayerUnit,
      &desktop::DesktopFormsUnit,
      &ide::DesignInterfacesUnit,
      &web::WebFormsUnit,
      &core::SecurityStoreUnit,
      &coredesign::StoreDesignUnit,
      // Its own.
      &uIWEditUserForm,
      &uIWEditGroupForm,
      &uIWSecDlgForm,
      &uIWSecDlg,
      &uIWChangePasswordForm,
      &uIWChangePasswordDlg,
      &uIWFormPolicyDesigner,
      &uIWFormPolicyDlg,
      &uIWFormPolicyDesignerProp,
      &uIWAboutZYLSecurity,
      &uIWSecuReg,
      &IW14KLDUIDXE9upd,
  };
  static const rtl::TPackageInfoTable table{kUnits};
  return table;
}

}  // namespace pkg
