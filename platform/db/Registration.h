// Makes the data layer's components creatable by class name, so that stored forms holding data
// sources, in-memory data sets, SQLite connections and tables can be read. Nothing registers on
// load; a host or module calls this once before reading such forms.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Units.h"

namespace db {

void RegisterDataClasses();

// The data layer's unit; its start-up registers the classes.
extern rtl::TUnit DataLayerUnit;

}  // namespace db

#pragma GCC visibility pop
