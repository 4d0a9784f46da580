// A module that links the package and uses some of its units and the platform's, as another
// package built on this one would: its table initializes them before its own unit.
#include "package/PackageUnits.h"
#include "platform/web/Registration.h"

namespace {

rtl::TUnit gOwnUnit("PackageUser");
rtl::TUnit* const kUnits[] = {&rtl::ClassLibraryUnit, &web::WebFormsUnit,
                              &pkg::units::uIWSecDlgForm, &pkg::units::uIWSecDlg, &gOwnUnit};
const rtl::TPackageInfoTable kTable{kUnits};

}  // namespace

RTL_PACKAGE_UNIT_TABLE(kTable)
