// The base fixture package: its unit table holds its one unit.
#include "platform/loader/tests/FixtureBase.h"

namespace {

int gStartUps = 0;
int gShutDowns = 0;

void StartUp() {
  ++gStartUps;
}
void ShutDown() {
  ++gShutDowns;
}

rtl::TUnit* const kUnits[] = {&fixture::BaseUnit};
const rtl::TPackageInfoTable kTable{kUnits};

}  // namespace

namespace fixture {
constinit rtl::TUnit BaseUnit("FixtureBase", &StartUp, &ShutDown);
}  // namespace fixture

RTL_PACKAGE_ENTRY int FixtureStartUps() {
  return gStartUps;
}
RTL_PACKAGE_ENTRY int FixtureShutDowns() {
  return gShutDowns;
}
RTL_PACKAGE_UNIT_TABLE(kTable)
