// Reading a PostgreSQL table into a data set and writing its posts and deletes back.
#include "platform/db/PgTable.h"

#include <optional>

#include "platform/rtl/ClassBuilder.h"

namespace db {
using rtl::Variant;

const rtl::TClassInfo& TPgTable::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TPgTable, TDataSet>("TPgTable")
          .Reference("Connection", &TPgTable::GetConnection, &TPgTable::SetConnection)
          .Property("TableName", &TPgTable::GetTableName, &TPgTable::SetTableName);
  return info;
}

TPgTable::TPgTable(rtl::TComponent* owner) : TConnectedTable(owner) {}

void TPgTable::UpdateFieldDefs() {
  detail::PgShape shape = detail::PgShape::Read(RequireConnection(), FTableName);
  TFieldDefs& defs = GetFieldDefs();
  defs.Clear();
  for (size_t i = 0; i < shape.Columns.size(); ++i) {
    defs.Add(shape.Columns[i], shape.Types[i]);
  }
  FShape = std::move(shape);
}

detail::RowSetPtr TPgTable::ReadStorage() {
  TPgConnection& connection = RequireConnection();
  UpdateFieldDefs();
  FFeed = &connection.Store().Feed(FTableName);
  return FFeed->Open(connection, FShape);
}

detail::RowSetPtr TPgTable::LatestRows(const detail::RowSetPtr& shown) {
  return FFeed->Latest(RequireConnection(), shown);
}

detail::RowSetPtr TPgTable::IndexedRows(const detail::RowSetPtr& shown,
                                        const detail::KeySpec& spec) {
  return FFeed->WithIndex(shown, spec);
}

uint64_t TPgTable::GetStorageVersion() {
  return RequireConnection().TableVersion(FTableName);
}

void TPgTable::CheckUnchanged(const TRecordData& expected, const std::vector<int>& compared) {
  const TRows rows = RequireConnection().Query("SELECT " + FShape.ResultList + " FROM " +
                                                   QuoteIdentifier(FTableName) + " WHERE " +
                                                   FShape.Identity + " = ?1 FOR UPDATE",
                                               {expected.StorageKey}, TPreparation::Kept);
  if (rows.empty()) {
    throw EDatabaseError(kRecordChanged);
  }
  const TRecordData stored = FShape.ReadRecord(rows.front());
  for (const int field : compared) {
    const auto index = static_cast<size_t>(field);
    if (!(stored.Values[index] == expected.Values[index])) {
      throw EDatabaseError(kRecordChanged);
    }
  }
}

detail::RowSetPtr TPgTable::Write(const std::string& sql, const std::vector<Variant>& params,
                                  const TRecordData* expected, const std::vector<int>& compared,
                                  bool deletes, TRecordData& stored) {
  TPgConnection& connection = RequireConnection();
  detail::PgTableFeed& feed = *FFeed;
  const auto write = [&] {
    if (expected != nullptr) {
      CheckUnchanged(*expected, compared);
    }
    const TRows rows = connection.Query(sql, params, TPreparation::Kept);
    if (rows.empty()) {
      throw EDatabaseError(kRecordChanged);
    }
    stored = FShape.ReadRecord(rows.front());
  };
  if (connection.InTransaction()) {
    return WrittenInTransaction(write, feed, stored, deletes);
  }
  std::optional<detail::PendingRows> next;
  connection.WriteAtomically([&] {
    write();
    next.emplace(feed.AfterWrite(connection, stored.StorageKey, deletes ? nullptr : &stored));
  });
  return next->Publish();
}

detail::RowSetPtr TPgTable::InsertStored(TRecordData& record, const std::vector<bool>& assigned) {
  const std::vector<int> fields = ChosenFields(assigned);
  std::string sql = "INSERT INTO " + QuoteIdentifier(FTableName);
  if (fields.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    std::string columns;
    std::string values;
    for (size_t i = 0; i < fields.size(); ++i) {
      columns +=
          (i == 0 ? "" : ", ") + QuoteIdentifier(FShape.Columns[static_cast<size_t>(fields[i])]);
      values += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    }
    sql += " (" + columns + ") VALUES (" + values + ")";
  }
  return Write(sql + " RETURNING " + FShape.ResultList, FShape.StorageValues(record, fields),
               nullptr, {}, false, record);
}

detail::RowSetPtr TPgTable::UpdateStored(TRecordData& record, const TRecordData& old,
                                         const std::vector<bool>& changed) {
  const std::vector<int> fields = ChosenFields(changed);
  std::vector<Variant> params = FShape.StorageValues(record, fields);
  std::string assignments;
  for (size_t i = 0; i < fields.size(); ++i) {
    assignments += (i == 0 ? "" : ", ") +
                   QuoteIdentifier(FShape.Columns[static_cast<size_t>(fields[i])]) + " = ?" +
                   std::to_string(i + 1);
  }
  params.emplace_back(record.StorageKey);
  const std::string sql = "UPDATE " + QuoteIdentifier(FTableName) + " SET " + assignments +
                          " WHERE " + FShape.Identity + " = ?" + std::to_string(params.size()) +
                          " RETURNING " + FShape.ResultList;
  return Write(sql, params, &old, fields, false, record);
}

detail::RowSetPtr TPgTable::DeleteStored(const TRecordData& record) {
  const std::string sql = "DELETE FROM " + QuoteIdentifier(FTableName) + " WHERE " +
                          FShape.Identity + " = ?1 RETURNING " + FShape.ResultList;
  TRecordData stored;
  return Write(sql, {Variant(record.StorageKey)}, &record, EveryField(), true, stored);
}

}  // namespace db
