// A small package for the loader's tests: one unit whose one-time work is counted, so that a test
// sees how often it ran however many modules initialize it.
#pragma once

#include "platform/rtl/Units.h"

namespace fixture {

extern __attribute__((visibility("default"))) rtl::TUnit BaseUnit;

}  // namespace fixture

// How often the base unit's start-up and shut-down have run.
RTL_PACKAGE_ENTRY int FixtureStartUps();
RTL_PACKAGE_ENTRY int FixtureShutDowns();
