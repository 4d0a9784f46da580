// The data source's reference to its data set and the state it reports.
#include "platform/db/DataSource.h"

#include "platform/rtl/ClassBuilder.h"

namespace db {

const rtl::TClassInfo& TDataSource::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDataSource, rtl::TComponent>("TDataSource")
          .Reference("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet)
          .Property("Enabled", &TDataSource::GetEnabled, &TDataSource::SetEnabled)
          .Default(true);
  return info;
}

TDataSource::TDataSource(rtl::TComponent* owner) : rtl::TComponent(owner) {}

void TDataSource::SetDataSet(TDataSet* value) {
  if (value == FDataSet) {
    return;
  }
  if (FDataSet != nullptr) {
    FDataSet->RemoveFreeNotification(this);
  }
  FDataSet = value;
  if (FDataSet != nullptr) {
    FDataSet->FreeNotification(this);
  }
}

TDataSetState TDataSource::GetState() const {
  return FDataSet != nullptr && FEnabled ? FDataSet->GetState() : TDataSetState::dsInactive;
}

void TDataSource::Notification(rtl::TComponent* component, rtl::TOperation operation) {
  rtl::TComponent::Notification(component, operation);
  if (operation == rtl::TOperation::opRemove && component == FDataSet) {
    FDataSet = nullptr;
  }
}

}  // namespace db
