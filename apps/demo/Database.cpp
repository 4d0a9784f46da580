// The demo's statements and transactions on the store file.
#include "apps/demo/Database.h"

#include "apps/demo/DemoError.h"

namespace demo {

Statement::Statement(StoreFile& file, std::string_view sql) : FFile(file) {
  if (sqlite3_prepare_v2(file.Handle(), sql.data(), static_cast<int>(sql.size()), &FStatement,
                         nullptr) != SQLITE_OK) {
    file.Fail("Cannot prepare a statement");
  }
}

Statement::~Statement() {
  sqlite3_finalize(FStatement);
}

void Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT: the text is copied, so callers may pass temporaries.
  if (sqlite3_bind_text(FStatement, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    FFile.Fail("Cannot bind a value");
  }
}

void Statement::Bind(int index, int64_t number) {
  if (sqlite3_bind_int64(FStatement, index, number) != SQLITE_OK) {
    FFile.Fail("Cannot bind a value");
  }
}

void Statement::Run() {
  const int rc = sqlite3_step(FStatement);
  Reset();
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    FFile.Fail("A write to the store failed");
  }
}

bool Statement::Next() {
  const int rc = sqlite3_step(FStatement);
  if (rc == SQLITE_ROW) {
    return true;
  }
  Reset();
  if (rc != SQLITE_DONE) {
    FFile.Fail("A read from the store failed");
  }
  return false;
}

std::string Statement::ColumnText(int column) const {
  const unsigned char* text = sqlite3_column_text(FStatement, column);
  if (text == nullptr) {
    return {};
  }
  return {reinterpret_cast<const char*>(text),
          static_cast<size_t>(sqlite3_column_bytes(FStatement, column))};
}

void Statement::Reset() {
  sqlite3_reset(FStatement);
  sqlite3_clear_bindings(FStatement);
}

StoreFile::StoreFile(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &FDatabase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    const std::string message = FDatabase != nullptr ? sqlite3_errmsg(FDatabase) : "out of memory";
    sqlite3_close(FDatabase);
    throw DemoError("Cannot open the store " + path + ": " + message);
  }
  // The sessions' connections write the same file; wait for them rather than fail.
  sqlite3_busy_timeout(FDatabase, 5000);
}

StoreFile::~StoreFile() {
  sqlite3_close(FDatabase);
}

void StoreFile::Exec(const char* sql) {
  if (sqlite3_exec(FDatabase, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("A statement on the store failed");
  }
}

void StoreFile::Fail(std::string_view what) const {
  throw DemoError(std::string(what) + ": " + sqlite3_errmsg(FDatabase));
}

Transaction::Transaction(StoreFile& file) : FFile(file) {
  FFile.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (FOpen) {
    sqlite3_exec(FFile.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::Commit() {
  FFile.Exec("COMMIT");
  FOpen = false;
}

}  // namespace demo
