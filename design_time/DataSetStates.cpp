#include "design_time/DataSetStates.h"

namespace dt {

TDataSetStates::TDataSetStates(std::vector<db::TDataSet*> dataSets) {
  for (db::TDataSet* dataSet : dataSets) {
    FStates.push_back({dataSet, dataSet->GetActive()});
  }
}

TDataSetStates::~TDataSetStates() {
  for (const TState& state : FStates) {
    if (!state.WasActive) {
      state.DataSet->Close();
    }
  }
}

void TDataSetStates::OpenAll() {
  for (const TState& state : FStates) {
    state.DataSet->Open();
  }
}

std::vector<db::TDataSet*> BoundDataSets(core::TzylSecurityManager& manager) {
  std::vector<db::TDataSet*> dataSets;
  for (const auto& [path, bindary] : manager.Bindaries()) {
    dataSets.push_back(bindary->GetDataSet());
  }
  return dataSets;
}

}  // namespace dt
