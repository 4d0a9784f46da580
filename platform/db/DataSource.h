// TDataSource: the link between data-aware controls and a data set. It holds the data set by a
// non-owning reference that the data set's removal notice clears, and reports the data set's
// state, or inactive while the link is disabled or unset.
#pragma once
#pragma GCC visibility push(default)

#include "platform/db/DataSet.h"
#include "platform/rtl/ComponentRef.h"

namespace db {

class TDataSource : public rtl::TComponent {
  RTL_CLASS(TDataSource)

 public:
  explicit TDataSource(rtl::TComponent* owner);

  TDataSet* GetDataSet() const { return FDataSet; }
  // Any data set, of this owner or another; null unlinks.
  void SetDataSet(TDataSet* value) { FDataSet = value; }
  // A disabled data source reports the inactive state, whatever its data set does.
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  TDataSetState GetState() const;

 private:
  rtl::TComponentRef<TDataSet> FDataSet{this};
  bool FEnabled = true;
};

}  // namespace db

#pragma GCC visibility pop
