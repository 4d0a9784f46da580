// The demo's own direct line to the store file, for the work that data sets are not made for:
// loading a whole data set of rows in one transaction, seeding, and the audit trail's appends and
// reads of its newest rows. Every value is bound as a parameter; SQL text is always constant.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace demo {

class StoreFile;

// One prepared statement, reused row after row: bind, Run (or Next for queries), and it resets
// itself for the next use.
class Statement {
 public:
  Statement(StoreFile& file, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds ?index (from 1); an empty text binds the text, not NULL.
  void Bind(int index, std::string_view text);
  void Bind(int index, int64_t number);
  // Runs a statement that returns no rows, then clears its bindings. Raises DemoStoreError.
  void Run();
  // Steps a query: true while a row is at hand.
  bool Next();
  std::string ColumnText(int column) const;
  // Makes the statement ready for new bindings.
  void Reset();

 private:
  StoreFile& FFile;
  sqlite3_stmt* FStatement = nullptr;
};

// An open database file. Raises DemoStoreError with SQLite's message when it cannot be opened.
class StoreFile {
 public:
  explicit StoreFile(const std::string& path);
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;
  ~StoreFile();

  // Runs constant SQL text without parameters.
  void Exec(const char* sql);
  sqlite3* Handle() const { return FDatabase; }
  // Raises DemoStoreError with `what` and SQLite's latest message.
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  sqlite3* FDatabase = nullptr;
};

// Runs what is given between Begin and Commit as one transaction; rolled back when destroyed
// without Commit (on an error part-way).
class Transaction {
 public:
  explicit Transaction(StoreFile& file);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void Commit();

 private:
  StoreFile& FFile;
  bool FOpen = true;
};

}  // namespace demo
