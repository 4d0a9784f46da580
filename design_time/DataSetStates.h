// Data sets opened for a design-time command and left as they were found. Every Active state is
// read before the first Open, so a data set that two bindaries share is closed again at the end
// when it was closed at the start; closing again runs however the command ends.
#pragma once
#pragma GCC visibility push(default)

#include <vector>

#include "core/SecurityManager.h"
#include "platform/db/DataSet.h"

namespace dt {

class TDataSetStates {
 public:
  // Remembers whether each data set is open; opens none.
  explicit TDataSetStates(std::vector<db::TDataSet*> dataSets);
  // Closes, in the order given, each data set that was closed when this was made.
  ~TDataSetStates();
  TDataSetStates(const TDataSetStates&) = delete;
  TDataSetStates& operator=(const TDataSetStates&) = delete;

  // Opens each data set in the order given; raises what an Open raises, the ones before it open.
  void OpenAll();

 private:
  struct TState {
    db::TDataSet* DataSet;
    bool WasActive;
  };
  std::vector<TState> FStates;
};

// The data sets of the manager's six bindaries, in the order of CheckBindings; each is assigned
// once the bindings are checked.
std::vector<db::TDataSet*> BoundDataSets(core::TzylSecurityManager& manager);

}  // namespace dt

#pragma GCC visibility pop
