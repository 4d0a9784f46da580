// TSQLiteTable: a data set over one table of a SQLite database. At open it reads the table's
// columns with their declared types into fields, and shows the table's rows in rowid order as its
// connection's store holds them: one copy for every data set over the table (SQLiteStore.h).
// Each post of an insert is one INSERT, each post of an edit one UPDATE of the changed columns by
// rowid, each delete one DELETE by rowid: each its own transaction, committed before the call
// returns, with every value bound as a parameter and every name quoted. An edit or a delete first
// reads the stored record inside its transaction and refuses, changing nothing, with "Record not
// found or changed by another user" when the record is gone or a column it changes (every column,
// for a delete) no longer holds the value the data set read. A statement SQLite refuses raises
// ESQLiteError with SQLite's message and leaves data set and database as they were.
//
// Inside a host's transaction a table shows its own posts at once and others' changes after the
// commit (the store cannot share rows that are not committed); after a rollback it shows the
// database again at its next operation that catches up.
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
#pragma GCC visibility push(default)

#include <string>
#include <vector>

#include "platform/db/ConnectedTable.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/TableShape.h"

namespace db {

class TSQLiteTable : public TConnectedTable<TSQLiteConnection> {
  RTL_CLASS(TSQLiteTable)

 public:
  explicit TSQLiteTable(rtl::TComponent* owner);

  // The table's version in its store's journal (TSQLiteStore::TableVersion).
  uint64_t GetStorageVersion() override;

 protected:
  // Opens the connection when it is not yet connected.
  detail::RowSetPtr ReadStorage() override;
  detail::RowSetPtr LatestRows(const detail::RowSetPtr& shown) override;
  detail::RowSetPtr InsertStored(TRecordData& record, const std::vector<bool>& assigned) override;
  detail::RowSetPtr UpdateStored(TRecordData& record, const TRecordData& old,
                                 const std::vector<bool>& changed) override;
  detail::RowSetPtr DeleteStored(const TRecordData& record) override;
  detail::RowSetPtr IndexedRows(const detail::RowSetPtr& shown,
                                const detail::KeySpec& spec) override;
  // Reads the table's columns.
  void UpdateFieldDefs() override;

 private:
  // Runs `sql`, which writes one row and returns it (RETURNING), as a transaction of its own
  // after checking that the stored record still holds `expected`'s values of `compared` (none
  // for an insert), and gives the records to show. `stored` receives the returned row.
  detail::RowSetPtr Write(const std::string& sql, const std::vector<rtl::Variant>& params,
                          const TRecordData* expected, const std::vector<int>& compared,
                          bool deletes, TRecordData& stored);
  void CheckUnchanged(const TRecordData& expected, const std::vector<int>& compared);
  TRecordData WriteReturning(const std::string& sql, const std::vector<rtl::Variant>& params);

  // The table as read by the last UpdateFieldDefs.
  detail::TableShape FShape;
  // The store's feed of the table, set at open: the connection and its store stay while open.
  detail::TableFeed* FFeed = nullptr;
};

}  // namespace db

#pragma GCC visibility pop
