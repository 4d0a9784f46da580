// TMemDataSet: a table held in memory, for tests and small hosts. Its structure is its FieldDefs,
// declared before opening (in code or in a stored form); its records live as long as the
// component and survive Close and Open, in the order they were first posted. Changing the
// structure and reopening starts an empty table.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"

namespace db {

class TMemDataSet : public TDataSet {
  RTL_CLASS(TMemDataSet)

 public:
  explicit TMemDataSet(rtl::TComponent* owner);

 protected:
  void ReadStorage(std::vector<TRecordData>& rows) override;
  void InsertStored(TRecordData& record, const std::vector<bool>& assigned) override;
  void UpdateStored(TRecordData& record, const std::vector<bool>& changed) override;
  void DeleteStored(const TRecordData& record) override;

 private:
  std::vector<std::pair<std::string, TFieldType>> CurrentStructure() const;

  std::vector<std::pair<std::string, TFieldType>> FStructure;  // of the records held
  std::map<int64_t, std::vector<rtl::Variant>> FTable;         // by key: first-post order
  int64_t FLastKey = 0;
};

}  // namespace db
