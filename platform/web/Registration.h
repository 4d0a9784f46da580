// Makes the web controls, and the data layer's components that forms hold beside them, creatable
// by class name, which the form reader needs. Idempotent and
// thread-safe; forms and the application call it before reading any form resource.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Units.h"

namespace web {

void RegisterWebClasses();

// The web framework's unit; its start-up registers the classes.
extern rtl::TUnit WebFormsUnit;

}  // namespace web

#pragma GCC visibility pop
