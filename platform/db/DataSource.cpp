// The data source's reference to its data set and the state it reports.
#include "platform/db/DataSource.h"

#include "platform/rtl/ClassBuilder.h"

namespace db {

const rtl::TClassInfo& TDataSource::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDataSource, rtl::TComponent>("TDataSource")
          .Reference("DataSet", &TDataSource::FDataSet)
          .Property("Enabled", &TDataSource::GetEnabled, &TDataSource::SetEnabled)
          .Default(true);
  return info;
}

TDataSource::TDataSource(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TDataSetState TDataSource::GetState() const {
  return FDataSet != nullptr && FEnabled ? FDataSet->GetState() : TDataSetState::dsInactive;
}

}  // namespace db
