// Reading a SQLite table's columns, and converting its values between stored forms and fields.
#include "platform/db/TableShape.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/db/SQLiteConnection.h"
#include "platform/db/SqlStatement.h"
#include "platform/rtl/Strings.h"

namespace db {
namespace {

using rtl::Variant;

struct TypeRule {
  std::vector<std::string_view> Contains;
  TFieldType Type;
};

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

namespace detail {

TableShape TableShape::Read(TSQLiteConnection& connection, const std::string& table) {
  TableShape shape;
  shape.Table = table;
  // The table's name is a value here, not part of the statement.
  SqlStatement info(connection, "SELECT name, type FROM pragma_table_info(?1)", TPreparation::Kept);
  info.Bind(1, table);
  while (info.Step()) {
    shape.Columns.push_back(info.ColumnText(0));
    shape.Types.push_back(FieldTypeOfDeclaredType(info.ColumnText(1)));
  }
  if (shape.Columns.empty()) {
    throw EDatabaseError("no such table: " + table);
  }
  // A column may itself be called rowid; SQLite then still offers the rowid by its other names.
  for (const char* alias : {"rowid", "_rowid_", "oid"}) {
    if (std::none_of(shape.Columns.begin(), shape.Columns.end(),
                     [&](const std::string& c) { return rtl::SameText(c, alias); })) {
      shape.RowId = alias;
      break;
    }
  }
  if (shape.RowId.empty()) {
    throw EDatabaseError("Table '" + table + "' hides its rowid behind columns of its names");
  }
  shape.ResultList = shape.RowId;
  for (const std::string& column : shape.Columns) {
    shape.ResultList += ", " + QuoteIdentifier(column);
  }
  return shape;
}

std::string TableShape::SelectAll() const {
  return "SELECT " + ResultList + " FROM " + QuoteIdentifier(Table);
}

TRecordData TableShape::ReadRecord(const SqlStatement& statement) const {
  TRecordData record;
  record.StorageKey = statement.ColumnInt64(0);
  record.Values.reserve(Types.size());
  for (size_t field = 0; field < Types.size(); ++field) {
    record.Values.push_back(ReadValue(statement, static_cast<int>(field) + 1, field));
  }
  return record;
}

Variant TableShape::ReadValue(const SqlStatement& statement, int column, size_t field) const {
  const TFieldType type = Types[field];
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
    return ToFieldValue(type, statement.Column(column), Columns[field]);
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(e.Message() + " (row " + std::to_string(statement.ColumnInt64(0)) +
                         " of table '" + Table + "')");
  }
}

std::vector<Variant> TableShape::StorageValues(const TRecordData& record,
                                               const std::vector<int>& fields) const {
  std::vector<Variant> values;
  for (int field : fields) {
    const TFieldType type = Types[static_cast<size_t>(field)];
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

}  // namespace detail
}  // namespace db
