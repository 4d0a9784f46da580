// The shape of a SQLite table as the data layer reads and writes it: its columns with their field
// types, the name that reaches its rowid, and the conversions of a record from a result row and
// to the stored forms of its values. Shared by the table data set and the store that reads the
// table's rows for every data set over it.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Records.h"

namespace db {

class TSQLiteConnection;
class SqlStatement;

// The field type of a column's declared type (the rules head SQLiteTable.h).
TFieldType FieldTypeOfDeclaredType(std::string_view declaredType);

namespace detail {

struct TableShape {
  std::string Table;
  std::vector<std::string> Columns;
  std::vector<TFieldType> Types;
  std::string RowId;       // the name that reaches the rowid without meeting a column
  std::string ResultList;  // rowid and every column, quoted, as SELECT and RETURNING list them

  // Reads the table's columns; raises "no such table: X" when there is none.
  static TableShape Read(TSQLiteConnection& connection, const std::string& table);
  friend bool operator==(const TableShape&, const TableShape&) = default;

  // "SELECT <rowid and every column> FROM <table>".
  std::string SelectAll() const;
  // A record from the result row of `statement` (rowid, then every column, as ResultList).
  TRecordData ReadRecord(const SqlStatement& statement) const;
  // The values of `fields` of `record` in their stored forms.
  std::vector<rtl::Variant> StorageValues(const TRecordData& record,
                                          const std::vector<int>& fields) const;
  // Converts the stored value in `column` of `statement` for field `field`.
  rtl::Variant ReadValue(const SqlStatement& statement, int column, size_t field) const;
};

}  // namespace detail
}  // namespace db

#pragma GCC visibility pop
