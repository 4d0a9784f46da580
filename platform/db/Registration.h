// Makes the data layer's components creatable by class name, so that stored forms holding data
// sources, in-memory data sets, SQLite connections and tables can be read. Nothing registers on
// load; a host or module calls this once before reading such forms.
#pragma once

namespace db {

void RegisterDataClasses();

}  // namespace db
