// Prepared statements over the SQLite C API, each call gated by the connection's fault countdown.
#include "platform/db/SqlStatement.h"

#include <sqlite3.h>

#include <limits>

#include "platform/db/SQLiteConnection.h"

namespace db {

SqlStatement::SqlStatement(TSQLiteConnection& connection, std::string_view sql,
                           TPreparation preparation)
    : FConnection(connection) {
  sqlite3* database = connection.Handle();
  if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    throw EDatabaseError("SQL text too long");
  }
  if (preparation == TPreparation::Kept) {
    FKeptAs = sql;
    FStatement = connection.TakeKept(FKeptAs);
    if (FStatement != nullptr) {
      return;
    }
  }
  if (FConnection.ShouldFail()) {
    Check(SQLITE_IOERR, true);
  }
  const char* tail = nullptr;
  Check(sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &FStatement, &tail),
        false);
  FTail = sql.substr(static_cast<size_t>(tail - sql.data()));
}

SqlStatement::~SqlStatement() {
  if (FKeptAs.empty() || FStatement == nullptr) {
    sqlite3_finalize(FStatement);
  } else {
    Reset();
    FConnection.Keep(std::move(FKeptAs), FStatement);
  }
}

void SqlStatement::Check(int rc, bool injected) const {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    FConnection.Raise(rc, injected);
  }
}

void SqlStatement::Bind(int index, const rtl::Variant& value) {
  if (FConnection.ShouldFail()) {
    Check(SQLITE_IOERR, true);
  }
  int rc = SQLITE_OK;
  switch (value.VarType()) {
    case rtl::TVarType::Boolean:
    case rtl::TVarType::Integer:
      rc = sqlite3_bind_int64(FStatement, index, value.AsInteger());
      break;
    case rtl::TVarType::Float:
      rc = sqlite3_bind_double(FStatement, index, value.AsFloat());
      break;
    case rtl::TVarType::Null:
    case rtl::TVarType::Empty:
      rc = sqlite3_bind_null(FStatement, index);
      break;
    case rtl::TVarType::Array:
      throw EDatabaseError("An array cannot be bound as a parameter");
    case rtl::TVarType::String:
    case rtl::TVarType::Date: {
      const std::string text = value.AsString();
      rc = sqlite3_bind_text64(FStatement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
      break;
    }
  }
  Check(rc, false);
}

bool SqlStatement::Step() {
  if (FConnection.ShouldFail()) {
    Check(SQLITE_IOERR, true);
  }
  const int rc = sqlite3_step(FStatement);
  Check(rc, false);
  return rc == SQLITE_ROW;
}

void SqlStatement::Reset() {
  // Not counted by the fault countdown: sqlite3_reset only repeats the last step's result.
  sqlite3_reset(FStatement);
  sqlite3_clear_bindings(FStatement);
}

int SqlStatement::ColumnType(int column) const {
  return sqlite3_column_type(FStatement, column);
}

int SqlStatement::ColumnCount() const {
  return sqlite3_column_count(FStatement);
}

int64_t SqlStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(FStatement, column);
}

double SqlStatement::ColumnDouble(int column) const {
  return sqlite3_column_double(FStatement, column);
}

std::string SqlStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, column));
  return text == nullptr
             ? std::string()
             : std::string(text, static_cast<size_t>(sqlite3_column_bytes(FStatement, column)));
}

rtl::Variant SqlStatement::Column(int column) const {
  switch (ColumnType(column)) {
    case SQLITE_NULL:
      return rtl::Variant::Null();
    case SQLITE_INTEGER:
      return ColumnInt64(column);
    case SQLITE_FLOAT:
      return ColumnDouble(column);
    default:
      return ColumnText(column);
  }
}

}  // namespace db
