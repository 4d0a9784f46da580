// The package's units, each with its initialization counter, and the unit table its loader runs.
// A module that uses some of these units lists them in its own table, so a unit initialized by
// both is counted twice and finalized twice. None of them has one-time work: the components are
// registered when a designer calls Register, the pictures when a form shows them.
#pragma once
#pragma GCC visibility push(default)

#include <span>

#include "platform/rtl/Units.h"

namespace pkg {

namespace units {
extern rtl::TUnit IW14KLDUIDXE9upd;
extern rtl::TUnit uIWFormPolicyDesignerProp;
extern rtl::TUnit ModuleStart;  // the module's start-up, first in every table
extern rtl::TUnit uIWChangePasswordDlg;
extern rtl::TUnit uIWChangePasswordForm;
extern rtl::TUnit uIWSecDlg;
extern rtl::TUnit uIWEditGroupForm;
extern rtl::TUnit uIWEditUserForm;
extern rtl::TUnit uIWSecDlgForm;
extern rtl::TUnit uIWSecuReg;
extern rtl::TUnit uIWFormPolicyDlg;
extern rtl::TUnit uIWFormPolicyDesigner;
extern rtl::TUnit uIWAboutZYLSecurity;
}  // namespace units

// Start-up first, then the units of the required packages that the package uses, then its own,
// each after the units it uses.
const rtl::TPackageInfoTable& PackageInfoTable();

}  // namespace pkg

#pragma GCC visibility pop
