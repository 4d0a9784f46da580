// What both kinds of connection share.
#include "platform/db/Connection.h"

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/rtl/ClassBuilder.h"

namespace db {

std::string QuoteIdentifier(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    throw EDatabaseError("A name cannot hold a NUL character");
  }
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  quoted += '"';
  return quoted;
}

const rtl::TClassInfo& TConnection::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TConnection, rtl::TComponent>("TConnection");
  return info;
}

void TConnection::SetConnected(bool value) {
  if (HasState(rtl::csLoading)) {
    FStreamedConnected = value;
  } else if (value) {
    Open();
  } else {
    Close();
  }
}

void TConnection::Loaded() {
  rtl::TComponent::Loaded();
  if (FStreamedConnected) {
    FStreamedConnected = false;
    Open();
  }
}

void TConnection::CatchUp() {
  const std::vector<TDataSet*> dataSets = FDataSets;
  for (TDataSet* dataSet : dataSets) {
    if (dataSet->GetActive()) {
      dataSet->Refresh();
    }
  }
}

uint64_t TConnection::CommittedVersions(const std::vector<std::string>& tables) {
  uint64_t sum = 0;
  for (const std::string& table : tables) {
    sum += TableVersion(table);
  }
  return sum;
}

void TConnection::FailNthCall(int n) {
  FFaultCountdown = std::max(n, 0);
  FFaultFired = false;
}

bool TConnection::ShouldFail() {
  if (FFaultCountdown > 0 && --FFaultCountdown == 0) {
    FFaultFired = true;
    return true;
  }
  return false;
}

void TConnection::CloseDataSets() {
  const std::vector<TDataSet*> dataSets = FDataSets;
  for (TDataSet* dataSet : dataSets) {
    dataSet->Close();
  }
}

void TConnection::AttachDataSet(TDataSet* dataSet) {
  if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end()) {
    FDataSets.push_back(dataSet);
    dataSet->FreeNotification(this);
  }
}

void TConnection::DetachDataSet(TDataSet* dataSet) {
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
  dataSet->RemoveFreeNotification(this);
}

void TConnection::Notification(rtl::TComponent* component, rtl::TOperation operation) {
  rtl::TComponent::Notification(component, operation);
  if (operation == rtl::TOperation::opRemove) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), component), FDataSets.end());
  }
}

}  // namespace db
