// A fixture package that uses the base fixture's unit: its table initializes that unit before
// its own, as a module does with the units of the packages it requires.
#include "platform/loader/tests/FixtureBase.h"

namespace {

rtl::TUnit gUserUnit("FixtureUser");
rtl::TUnit* const kUnits[] = {&fixture::BaseUnit, &gUserUnit};
const rtl::TPackageInfoTable kTable{kUnits};

}  // namespace
RTL_PACKAGE_UNIT_TABLE(kTable)
