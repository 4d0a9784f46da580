// Reading a SQLite table into a data set and writing its posts and deletes back. Writes return
// the stored row (RETURNING), so the record shows defaults and generated keys exactly as stored.
#include "platform/db/SQLiteTable.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/db/SqlStatement.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Strings.h"

namespace db {
namespace {

using rtl::Variant;

struct TypeRule {
  std::vector<std::string_view> Contains;
  TFieldType Type;
};

const char* const kRecordGone = "Record not found or changed by another user";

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

std::vector<int> AssignedFields(const std::vector<bool>& assigned) {
  std::vector<int> fields;
  for (size_t i = 0; i < assigned.size(); ++i) {
    if (assigned[i]) {
      fields.push_back(static_cast<int>(i));
    }
  }
  return fields;
}

std::string Placeholders(size_t count) {
  std::string list;
  for (size_t i = 1; i <= count; ++i) {
    list += (i == 1 ? "?" : ", ?") + std::to_string(i);
  }
  return list;
}

}  // namespace

TFieldType FieldTypeOfDeclaredType(std::string_view declaredType) {
  using enum TFieldType;
  static const std::vector<TypeRule> rules = {
      {{"BOOL"}, ftBoolean},
      {{"DATETIME", "TIMESTAMP"}, ftDateTime},
      {{"DATE"}, ftDate},
      {{"TIME"}, ftTime},
      {{"BIGINT", "BIG INT", "INT8", "LARGEINT"}, ftLargeint},
      {{"INT"}, ftInteger},
      {{"NCHAR", "NVARCHAR", "NATIONAL"}, ftWideString},
      {{"MEMO", "CLOB"}, ftMemo},
      {{"CHAR", "TEXT", "STR"}, ftString},
      {{"REAL", "FLOA", "DOUB", "NUMERIC", "DECIMAL"}, ftFloat},
  };
  const std::string upper = rtl::UpperCase(declaredType);
  for (const TypeRule& rule : rules) {
    for (std::string_view text : rule.Contains) {
      if (upper.find(text) != std::string::npos) {
        return rule.Type;
      }
    }
  }
  return ftString;
}

const rtl::TClassInfo& TSQLiteTable::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TSQLiteTable, TDataSet>("TSQLiteTable")
          .Reference("Connection", &TSQLiteTable::GetConnection, &TSQLiteTable::SetConnection)
          .Property("TableName", &TSQLiteTable::GetTableName, &TSQLiteTable::SetTableName);
  return info;
}

TSQLiteTable::TSQLiteTable(rtl::TComponent* owner) : TDataSet(owner) {}

TSQLiteTable::~TSQLiteTable() {
  if (FConnection != nullptr) {
    FConnection->DetachDataSet(this);
  }
}

void TSQLiteTable::SetConnection(TSQLiteConnection* value) {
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

void TSQLiteTable::SetTableName(const std::string& value) {
  if (value != FTableName) {
    CheckInactive();
    FTableName = value;
  }
}

void TSQLiteTable::Notification(rtl::TComponent* component, rtl::TOperation operation) {
  TDataSet::Notification(component, operation);
  if (operation == rtl::TOperation::opRemove && component == FConnection) {
    Close();
    FConnection = nullptr;
  }
}

TSQLiteConnection& TSQLiteTable::RequireConnection() const {
  if (FConnection == nullptr) {
    throw EDatabaseError("The table has no Connection");
  }
  if (FTableName.empty()) {
    throw EDatabaseError("The table has no TableName");
  }
  return *FConnection;
}

void TSQLiteTable::UpdateFieldDefs() {
  TSQLiteConnection& connection = RequireConnection();
  // The table's name is a value here, not part of the statement.
  SqlStatement info(connection, "SELECT name, type FROM pragma_table_info(?1)");
  info.Bind(1, FTableName);
  std::vector<std::string> columns;
  std::vector<TFieldType> types;
  while (info.Step()) {
    columns.push_back(info.ColumnText(0));
    types.push_back(FieldTypeOfDeclaredType(info.ColumnText(1)));
  }
  if (columns.empty()) {
    throw EDatabaseError("no such table: " + FTableName);
  }
  // A column may itself be called rowid; SQLite then still offers the rowid by its other names.
  std::string rowId;
  for (const char* alias : {"rowid", "_rowid_", "oid"}) {
    if (std::none_of(columns.begin(), columns.end(),
                     [&](const std::string& c) { return rtl::SameText(c, alias); })) {
      rowId = alias;
      break;
    }
  }
  if (rowId.empty()) {
    throw EDatabaseError("Table '" + FTableName + "' hides its rowid behind columns of its names");
  }
  TFieldDefs& defs = GetFieldDefs();
  defs.Clear();
  std::vector<int> all;
  for (size_t i = 0; i < columns.size(); ++i) {
    defs.Add(columns[i], types[i]);
    all.push_back(static_cast<int>(i));
  }
  FResultList = rowId + ", " + JoinQuoted(columns, all, "");
  FRowId = std::move(rowId);
  FColumns = std::move(columns);
  FTypes = std::move(types);
}

void TSQLiteTable::ReadStorage(std::vector<TRecordData>& rows) {
  TSQLiteConnection& connection = RequireConnection();
  UpdateFieldDefs();
  SqlStatement select(connection, "SELECT " + FResultList + " FROM " + QuoteIdentifier(FTableName) +
                                      " ORDER BY " + FRowId);
  while (select.Step()) {
    rows.push_back(ReadRecord(select));
  }
}

TRecordData TSQLiteTable::ReadRecord(const SqlStatement& statement) const {
  TRecordData record;
  record.StorageKey = statement.ColumnInt64(0);
  record.Values.reserve(FTypes.size());
  for (size_t field = 0; field < FTypes.size(); ++field) {
    record.Values.push_back(ReadValue(statement, static_cast<int>(field) + 1, field));
  }
  return record;
}

Variant TSQLiteTable::ReadValue(const SqlStatement& statement, int column, size_t field) const {
  const TFieldType type = FTypes[field];
  const int storage = statement.ColumnType(column);
  // The usual pairs of storage class and field type, without a detour through conversion.
  if (storage == SQLITE_NULL) {
    return Variant::Null();
  }
  if (IsTextType(type)) {
    return statement.ColumnText(column);
  }
  if (storage == SQLITE_INTEGER &&
      (type == TFieldType::ftInteger || type == TFieldType::ftLargeint)) {
    return statement.ColumnInt64(column);
  }
  try {
    return ToFieldValue(type, statement.Column(column), FColumns[field]);
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(e.Message() + " (row " + std::to_string(statement.ColumnInt64(0)) +
                         " of table '" + FTableName + "')");
  }
}

std::vector<Variant> TSQLiteTable::StorageValues(const TRecordData& record,
                                                 const std::vector<int>& fields) const {
  std::vector<Variant> values;
  for (int field : fields) {
    const TFieldType type = FTypes[static_cast<size_t>(field)];
    const Variant& value = record.Values[static_cast<size_t>(field)];
    if (value.IsNull() || IsTextType(type)) {
      values.push_back(value);
    } else if (type == TFieldType::ftBoolean) {
      values.emplace_back(static_cast<int64_t>(value.AsBoolean() ? 1 : 0));
    } else if (type == TFieldType::ftDate || type == TFieldType::ftTime ||
               type == TFieldType::ftDateTime) {
      values.emplace_back(FieldValueText(type, value));
    } else {
      values.push_back(value);
    }
  }
  return values;
}

TRecordData TSQLiteTable::WriteReturning(const std::string& sql,
                                         const std::vector<Variant>& params) {
  TSQLiteConnection& connection = RequireConnection();
  TRecordData stored;
  connection.WriteAtomically([&] {
    SqlStatement statement(connection, sql);
    for (size_t i = 0; i < params.size(); ++i) {
      statement.Bind(static_cast<int>(i) + 1, params[i]);
    }
    if (!statement.Step()) {
      throw EDatabaseError(kRecordGone);
    }
    stored = ReadRecord(statement);
    // The statement completes, and reports any late failure, only when stepped to its end.
    while (statement.Step()) {
    }
  });
  return stored;
}

void TSQLiteTable::InsertStored(TRecordData& record, const std::vector<bool>& assigned) {
  const std::vector<int> fields = AssignedFields(assigned);
  std::vector<Variant> params = StorageValues(record, fields);
  const std::string target = QuoteIdentifier(FTableName);
  const std::string sql = fields.empty()
                              ? "INSERT INTO " + target + " DEFAULT VALUES RETURNING " + FResultList
                              : "INSERT INTO " + target + " (" + JoinQuoted(FColumns, fields, "") +
                                    ") VALUES (" + Placeholders(fields.size()) + ") RETURNING " +
                                    FResultList;
  record = WriteReturning(sql, params);
}

void TSQLiteTable::UpdateStored(TRecordData& record, const std::vector<bool>& changed) {
  const std::vector<int> fields = AssignedFields(changed);
  std::vector<Variant> params = StorageValues(record, fields);
  params.emplace_back(record.StorageKey);
  const std::string sql = "UPDATE " + QuoteIdentifier(FTableName) + " SET " +
                          JoinQuoted(FColumns, fields, " = ?") + " WHERE " + FRowId + " = ?" +
                          std::to_string(params.size()) + " RETURNING " + FResultList;
  record = WriteReturning(sql, params);
}

void TSQLiteTable::DeleteStored(const TRecordData& record) {
  const std::string sql = "DELETE FROM " + QuoteIdentifier(FTableName) + " WHERE " + FRowId +
                          " = ?1 RETURNING " + FResultList;
  WriteReturning(sql, {Variant(record.StorageKey)});
}

}  // namespace db
