// Reading a SQLite table into a data set and writing its posts and deletes back. Writes return
// the stored row (RETURNING), so the record shows defaults and generated keys exactly as stored,
// and the store makes the table's next rows from it without reading it again.
#include "platform/db/SQLiteTable.h"

#include <algorithm>
#include <optional>

#include "platform/db/SqlStatement.h"
#include "platform/rtl/ClassBuilder.h"

namespace db {
namespace {

using rtl::Variant;

std::string JoinQuoted(const std::vector<std::string>& names, const std::vector<int>& which,
                       std::string_view suffix) {
  std::string list;
  for (size_t i = 0; i < which.size(); ++i) {
    list += i == 0 ? "" : ", ";
    list += QuoteIdentifier(names[static_cast<size_t>(which[i])]);
    list += suffix.empty() ? "" : std::string(suffix) + std::to_string(i + 1);
  }
  return list;
}

std::string Placeholders(size_t count) {
  std::string list;
  for (size_t i = 1; i <= count; ++i) {
    list += (i == 1 ? "?" : ", ?") + std::to_string(i);
  }
  return list;
}

}  // namespace

const rtl::TClassInfo& TSQLiteTable::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TSQLiteTable, TDataSet>("TSQLiteTable")
          .Reference("Connection", &TSQLiteTable::GetConnection, &TSQLiteTable::SetConnection)
          .Property("TableName", &TSQLiteTable::GetTableName, &TSQLiteTable::SetTableName);
  return info;
}

TSQLiteTable::TSQLiteTable(rtl::TComponent* owner) : TConnectedTable(owner) {}

void TSQLiteTable::UpdateFieldDefs() {
  detail::TableShape shape = detail::TableShape::Read(RequireConnection(), FTableName);
  TFieldDefs& defs = GetFieldDefs();
  defs.Clear();
  for (size_t i = 0; i < shape.Columns.size(); ++i) {
    defs.Add(shape.Columns[i], shape.Types[i]);
  }
  FShape = std::move(shape);
}

detail::RowSetPtr TSQLiteTable::ReadStorage() {
  TSQLiteConnection& connection = RequireConnection();
  UpdateFieldDefs();
  FFeed = &connection.Store().Feed(FTableName);
  return FFeed->Open(connection, FShape);
}

detail::RowSetPtr TSQLiteTable::LatestRows(const detail::RowSetPtr& shown) {
  return FFeed->Latest(RequireConnection(), shown);
}

detail::RowSetPtr TSQLiteTable::IndexedRows(const detail::RowSetPtr& shown,
                                            const detail::KeySpec& spec) {
  return FFeed->WithIndex(shown, spec);
}

uint64_t TSQLiteTable::GetStorageVersion() {
  TSQLiteConnection& connection = RequireConnection();
  detail::TableFeed& feed = GetActive() ? *FFeed : connection.Store().Feed(FTableName);
  return feed.Version(connection);
}

void TSQLiteTable::CheckUnchanged(const TRecordData& expected, const std::vector<int>& compared) {
  SqlStatement select(RequireConnection(), FShape.SelectAll() + " WHERE " + FShape.RowId + " = ?1",
                      TPreparation::Kept);
  select.Bind(1, expected.StorageKey);
  if (!select.Step()) {
    throw EDatabaseError(kRecordChanged);
  }
  for (const int field : compared) {
    const auto index = static_cast<size_t>(field);
    if (!(FShape.ReadValue(select, field + 1, index) == expected.Values[index])) {
      throw EDatabaseError(kRecordChanged);
    }
  }
}

TRecordData TSQLiteTable::WriteReturning(const std::string& sql,
                                         const std::vector<Variant>& params) {
  SqlStatement statement(RequireConnection(), sql, TPreparation::Kept);
  for (size_t i = 0; i < params.size(); ++i) {
    statement.Bind(static_cast<int>(i) + 1, params[i]);
  }
  if (!statement.Step()) {
    throw EDatabaseError(kRecordChanged);
  }
  TRecordData stored = FShape.ReadRecord(statement);
  // The statement completes, and reports any late failure, only when stepped to its end.
  while (statement.Step()) {
  }
  return stored;
}

detail::RowSetPtr TSQLiteTable::Write(const std::string& sql, const std::vector<Variant>& params,
                                      const TRecordData* expected, const std::vector<int>& compared,
                                      bool deletes, TRecordData& stored) {
  TSQLiteConnection& connection = RequireConnection();
  detail::TableFeed& feed = *FFeed;
  const auto write = [&] {
    if (expected != nullptr) {
      CheckUnchanged(*expected, compared);
    }
    stored = WriteReturning(sql, params);
  };
  if (connection.InTransaction()) {
    return WrittenInTransaction(write, feed, stored, deletes);
  }
  std::optional<detail::PendingRows> next;
  connection.WriteAtomically([&] {
    const uint64_t before = feed.VersionIn(connection);
    write();
    next.emplace(
        feed.AfterWrite(connection, {before, 0, stored.StorageKey, deletes ? nullptr : &stored}));
  });
  return next->Publish();
}

detail::RowSetPtr TSQLiteTable::InsertStored(TRecordData& record,
                                             const std::vector<bool>& assigned) {
  const std::vector<int> fields = ChosenFields(assigned);
  const std::string target = QuoteIdentifier(FTableName);
  const std::string sql =
      fields.empty()
          ? "INSERT INTO " + target + " DEFAULT VALUES RETURNING " + FShape.ResultList
          : "INSERT INTO " + target + " (" + JoinQuoted(FShape.Columns, fields, "") + ") VALUES (" +
                Placeholders(fields.size()) + ") RETURNING " + FShape.ResultList;
  return Write(sql, FShape.StorageValues(record, fields), nullptr, {}, false, record);
}

detail::RowSetPtr TSQLiteTable::UpdateStored(TRecordData& record, const TRecordData& old,
                                             const std::vector<bool>& changed) {
  const std::vector<int> fields = ChosenFields(changed);
  std::vector<Variant> params = FShape.StorageValues(record, fields);
  params.emplace_back(record.StorageKey);
  const std::string sql = "UPDATE " + QuoteIdentifier(FTableName) + " SET " +
                          JoinQuoted(FShape.Columns, fields, " = ?") + " WHERE " + FShape.RowId +
                          " = ?" + std::to_string(params.size()) + " RETURNING " +
                          FShape.ResultList;
  return Write(sql, params, &old, fields, false, record);
}

detail::RowSetPtr TSQLiteTable::DeleteStored(const TRecordData& record) {
  const std::string sql = "DELETE FROM " + QuoteIdentifier(FTableName) + " WHERE " + FShape.RowId +
                          " = ?1 RETURNING " + FShape.ResultList;
  TRecordData stored;
  return Write(sql, {Variant(record.StorageKey)}, &record, EveryField(), true, stored);
}

}  // namespace db
