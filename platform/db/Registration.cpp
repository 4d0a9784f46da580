// Registration of the data layer's component classes.
#include "platform/db/Registration.h"

#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/SQLiteTable.h"

namespace db {

void RegisterDataClasses() {
  rtl::RegisterClass(TDataSource::StaticClassInfo());
  rtl::RegisterClass(TMemDataSet::StaticClassInfo());
  rtl::RegisterClass(TSQLiteConnection::StaticClassInfo());
  rtl::RegisterClass(TSQLiteTable::StaticClassInfo());
}

constinit rtl::TUnit DataLayerUnit("DataLayer", &RegisterDataClasses);

}  // namespace db
