// One prepared SQLite statement of a connection, finalized when it goes out of scope, or, for a
// statement the data layer runs again and again, kept by the connection for the next use of the
// same text. Values are bound by position and read back by column as the storage classes SQLite
// has (Null, integer, float, text). Every call that can fail goes through the connection's fault
// countdown and raises ESQLiteError with SQLite's message.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

struct sqlite3_stmt;

namespace db {

class TSQLiteConnection;

class SqlStatement {
 public:
  // Prepares the first statement of `sql`; Tail() is the text after it. A text of blanks and
  // comments prepares nothing (IsEmpty).
  SqlStatement(TSQLiteConnection& connection, std::string_view sql,
               TPreparation preparation = TPreparation::Once);
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  ~SqlStatement();

  bool IsEmpty() const { return FStatement == nullptr; }
  std::string_view Tail() const { return FTail; }

  // Binds ?index (from 1): Null, Boolean (as 0/1), integer, float, or text (dates as ISO text).
  void Bind(int index, const rtl::Variant& value);
  // Runs to the next row: true when there is one, false when the statement is done.
  bool Step();
  // Makes the statement ready to run again, from its first row and with every parameter Null, so
  // that one preparation serves many rows. Never fails: an error of the last Step was raised there.
  void Reset();

  // The number of columns of the statement's result rows.
  int ColumnCount() const;
  int64_t ColumnInt64(int column) const;
  std::string ColumnText(int column) const;
  // The column in its storage class: Null, Integer, Float or String (blobs as their bytes).
  rtl::Variant Column(int column) const;
  // The storage class, as SQLite numbers it (SQLITE_INTEGER ... SQLITE_NULL).
  int ColumnType(int column) const;
  double ColumnDouble(int column) const;

 private:
  void Check(int rc, bool injected) const;

  TSQLiteConnection& FConnection;
  sqlite3_stmt* FStatement = nullptr;
  std::string_view FTail;
  std::string FKeptAs;  // the text the connection keeps it under; empty when not kept
};

}  // namespace db

#pragma GCC visibility pop
