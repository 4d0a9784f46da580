// TSQLiteTable: a data set over one table of a SQLite database. At open it reads the table's
// columns with their declared types into fields and its rows in rowid order. Each post of an
// insert is one INSERT, each post of an edit one UPDATE of the changed columns by rowid, each
// delete one DELETE by rowid: each its own transaction, committed before the call returns, with
// every value bound as a parameter and every name quoted. A statement SQLite refuses raises
// ESQLiteError with SQLite's message and leaves data set and database as they were.
//
// Declared column type to field type, by the first rule whose text the upper-cased declared type
// contains:
//
//   BOOL                          ftBoolean
//   DATETIME, TIMESTAMP           ftDateTime
//   DATE                          ftDate
//   TIME                          ftTime
//   BIGINT, BIG INT, INT8,        ftLargeint
//   LARGEINT
//   INT                           ftInteger   (INTEGER, SMALLINT, TINYINT, ...)
//   NCHAR, NVARCHAR, NATIONAL     ftWideString
//   MEMO, CLOB                    ftMemo
//   CHAR, TEXT, STR               ftString    (VARCHAR, CHARACTER, ...)
//   REAL, FLOA, DOUB, NUMERIC,    ftFloat
//   DECIMAL
//   anything else, or no type     ftString
//
// Stored forms: Booleans as 0/1, dates, times and date-times as ISO-8601 text ("2026-01-31",
// "13:05:00", "2026-01-31T13:05:00" with ".mmm" when there are milliseconds). An insert writes
// only the fields that were assigned, so the columns' defaults apply to the others; the record
// then shows what the database stored, generated keys included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/SQLiteConnection.h"

namespace db {

class SqlStatement;

TFieldType FieldTypeOfDeclaredType(std::string_view declaredType);

class TSQLiteTable : public TDataSet {
  RTL_CLASS(TSQLiteTable)

 public:
  explicit TSQLiteTable(rtl::TComponent* owner);
  ~TSQLiteTable() override;

  // Raise "Cannot perform this operation on an open dataset" while open. The connection is a
  // non-owning reference: its removal closes the table and clears it.
  TSQLiteConnection* GetConnection() const { return FConnection; }
  void SetConnection(TSQLiteConnection* value);
  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(const std::string& value);

  void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

 protected:
  // Opens the connection when it is not yet connected.
  void ReadStorage(std::vector<TRecordData>& rows) override;
  void InsertStored(TRecordData& record, const std::vector<bool>& assigned) override;
  void UpdateStored(TRecordData& record, const std::vector<bool>& changed) override;
  void DeleteStored(const TRecordData& record) override;
  // Reads the table's columns.
  void UpdateFieldDefs() override;

 private:
  TSQLiteConnection& RequireConnection() const;
  // Runs a statement that returns the row it wrote (RETURNING) as its own transaction and gives
  // that row; a statement that matched no row raises "Record not found or changed by another
  // user".
  TRecordData WriteReturning(const std::string& sql, const std::vector<rtl::Variant>& params);
  TRecordData ReadRecord(const SqlStatement& statement) const;
  rtl::Variant ReadValue(const SqlStatement& statement, int column, size_t field) const;
  // The values of `fields` of `record` in their stored forms.
  std::vector<rtl::Variant> StorageValues(const TRecordData& record,
                                          const std::vector<int>& fields) const;

  TSQLiteConnection* FConnection = nullptr;
  std::string FTableName;
  // The table as read by the last UpdateFieldDefs.
  std::vector<std::string> FColumns;
  std::vector<TFieldType> FTypes;
  std::string FRowId;       // the name that reaches the rowid without meeting a column
  std::string FResultList;  // rowid and every column, quoted, as SELECT and RETURNING list them
};

}  // namespace db
