// TConnectedTable: what a data set over one table of a database holds whichever engine it is on:
// its connection, a non-owning reference whose removal closes the table and clears it, and the
// table's name. TSQLiteTable and TPgTable derive from it.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/RowFeed.h"

namespace db {

template <class TConn>
class TConnectedTable : public TDataSet {
 public:
  using TDataSet::TDataSet;
  ~TConnectedTable() override {
    if (FConnection != nullptr) {
      FConnection->DetachDataSet(this);
    }
  }

  // Raise "Cannot perform this operation on an open dataset" while open.
  TConn* GetConnection() const { return FConnection; }
  void SetConnection(TConn* value) {
    if (value == FConnection) {
      return;
    }
    CheckInactive();
    if (FConnection != nullptr) {
      FConnection->DetachDataSet(this);
    }
    FConnection = value;
    if (FConnection != nullptr) {
      FConnection->AttachDataSet(this);
    }
  }
  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(const std::string& value) {
    if (value != FTableName) {
      CheckInactive();
      FTableName = value;
    }
  }
  TConnection* StorageConnection() const override { return FConnection; }

  void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
    TDataSet::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == FConnection) {
      Close();
      FConnection = nullptr;
    }
  }

 protected:
  TConn& RequireConnection() const {
    if (FConnection == nullptr) {
      throw EDatabaseError("The table has no Connection");
    }
    if (FTableName.empty()) {
      throw EDatabaseError("The table has no TableName");
    }
    return *FConnection;
  }

  // The indexes of the fields flagged in `chosen`.
  static std::vector<int> ChosenFields(const std::vector<bool>& chosen) {
    std::vector<int> fields;
    for (size_t i = 0; i < chosen.size(); ++i) {
      if (chosen[i]) {
        fields.push_back(static_cast<int>(i));
      }
    }
    return fields;
  }
  // Inside a host's transaction: runs `write`, which stores a record into `stored`, as a savepoint
  // of it, and gives the shown rows with that record (gone when `deletes`): not committed yet,
  // they are this data set's alone until the transaction ends.
  template <class F>
  detail::RowSetPtr WrittenInTransaction(F&& write, detail::RowFeed& feed,
                                         const TRecordData& stored, bool deletes) {
    FConnection->WriteAtomically(write);
    const detail::RowSetPtr& shown = ShownRows();
    return shown->With({{stored.StorageKey, deletes ? nullptr : feed.MakeRow(shown.get(), stored)}},
                       shown->Version());
  }
  // Every field's index, which a delete compares.
  std::vector<int> EveryField() const {
    std::vector<int> every(static_cast<size_t>(GetFieldDefs().GetCount()));
    for (size_t i = 0; i < every.size(); ++i) {
      every[i] = static_cast<int>(i);
    }
    return every;
  }

  TConn* FConnection = nullptr;
  std::string FTableName;
};

}  // namespace db

#pragma GCC visibility pop
