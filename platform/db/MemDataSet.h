// TMemDataSet: a table held in memory, for tests and small hosts. Its structure is its FieldDefs,
// declared before opening (in code or in a stored form); its records live as long as the
// component and survive Close and Open, in the order they were first posted. Changing the
// structure and reopening starts an empty table. Nothing but the data set itself writes its
// table, so there is never anything to catch up with.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"

namespace db {

class TMemDataSet : public TDataSet {
  RTL_CLASS(TMemDataSet)

 public:
  explicit TMemDataSet(rtl::TComponent* owner);

  // Counts the writes to the table.
  uint64_t GetStorageVersion() override { return FTable == nullptr ? 0 : FTable->Version(); }

 protected:
  detail::RowSetPtr ReadStorage() override;
  detail::RowSetPtr InsertStored(TRecordData& record, const std::vector<bool>& assigned) override;
  detail::RowSetPtr UpdateStored(TRecordData& record, const TRecordData& old,
                                 const std::vector<bool>& changed) override;
  detail::RowSetPtr DeleteStored(const TRecordData& record) override;
  detail::RowSetPtr IndexedRows(const detail::RowSetPtr& shown,
                                const detail::KeySpec& spec) override;

 private:
  std::vector<std::pair<std::string, TFieldType>> CurrentStructure() const;
  // The table with `record` stored under `id`, or without the record when `id` is 0.
  detail::RowSetPtr Stored(const TRecordData& record, uint64_t id);

  std::vector<std::pair<std::string, TFieldType>> FStructure;  // of the records held
  detail::RowSetPtr FTable;  // the records held, keyed by a counter: first-post order
  int64_t FLastKey = 0;
  uint64_t FLastRowId = 0;
};

}  // namespace db

#pragma GCC visibility pop
