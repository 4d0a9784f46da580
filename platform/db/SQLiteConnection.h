// TSQLiteConnection: one SQLite database file opened for the data sets that name this connection,
// the embedded kind of TConnection (Connection.h).
// It opens the file in WAL journal mode with synchronous=FULL (a committed transaction survives a
// killed process and a power loss), foreign keys and recursive triggers on (so that rows a REPLACE
// removes reach the change journal) and a busy timeout, so that a post that meets another writer
// waits instead of failing at once. ExecSQL is for the host's schema work; values in it are given
// as parameters, never spliced into the text.
//
// The connection's data sets share their tables' rows through its store (SQLiteStore.h): the
// host's, given with SetStore, or one the connection makes for itself. CatchUp brings every data
// set of the connection up to date; a host calls it at the start of each request of a session.
//
// Fault injection, for tests in the manner of SQLite's own: FailNthCall(n) makes the n-th SQLite
// call from then on fail without being made, with an I/O error (the call that opens the file with
// "unable to open"). Calls that clean up after a failure (rolling back, finalizing, closing) are
// not counted and never fail, as a real failure could not be retried there either.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/SQLiteStore.h"
#include "platform/db/StoreChoice.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class TDataSet;
class SqlStatement;
namespace detail {
class TableFeed;
}

// A statement SQLite refused: the message is SQLite's, the code its extended result code, whose
// low byte is the primary one (constraint, busy, full, I/O error, ...).
class ESQLiteError : public ESqlError {
 public:
  ESQLiteError(std::string message, int extendedCode)
      : ESqlError(std::move(message)), FExtendedCode(extendedCode) {}
  int GetResultCode() const { return FExtendedCode & 0xFF; }
  int GetExtendedCode() const { return FExtendedCode; }
  bool ViolatesForeignKey() const override;
  bool ViolatesUniqueness() const override;

 private:
  int FExtendedCode;
};

class TSQLiteConnection : public TConnection {
  RTL_CLASS(TSQLiteConnection)

 public:
  explicit TSQLiteConnection(rtl::TComponent* owner);
  // Closes the data sets using this connection, then the database.
  ~TSQLiteConnection() override;

  // The database file's path (created when missing, for its owner alone); ":memory:" for a
  // private in-memory database.
  // Raises EDatabaseError when changed while connected.
  const std::string& GetDatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const std::string& value);
  // Milliseconds a statement waits for another connection's lock before failing as busy.
  int GetBusyTimeout() const { return FBusyTimeout; }
  void SetBusyTimeout(int value);
  bool GetConnected() const override { return FDatabase != nullptr; }
  // The store the connection's data sets share rows through; null: one of the connection's own.
  // The host's store must outlive the connection. Raises EDatabaseError when changed while
  // connected, or for a store of another database file.
  TSQLiteStore* GetStore() const { return FStore.Host(); }
  void SetStore(TSQLiteStore* value);
  // The store in use: the host's, or the connection's own.
  TSQLiteStore& Store();

  // Opens the database; raises ESQLiteError with SQLite's message and stays closed on failure.
  void Open() override;
  void Close() override;

  void ExecSQL(std::string_view sql) override;
  void ExecSQL(std::string_view sql, const std::vector<rtl::Variant>& params) override;
  TRows Query(std::string_view sql, const std::vector<rtl::Variant>& params = {},
              TPreparation preparation = TPreparation::Once) override;

  // A transaction takes the write lock when it starts (BEGIN IMMEDIATE), which is the schema lock
  // too.
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  void LockSchema() override {}

  // The version in the store's journal (TSQLiteStore::TableVersion).
  uint64_t TableVersion(const std::string& table) override;
  bool TableExists(const std::string& table) override;
  // Every table has its rowid.
  std::string IdentityColumn() const override { return {}; }
  std::string RowIdentity() const override { return "rowid"; }
  // A TSQLiteTable.
  TDataSet* NewTable(rtl::TComponent* owner, const std::string& table) override;
  // A number that changes with every commit to the database by any connection of any process,
  // read from SQLite's shared memory without a statement; none when it cannot be read.
  std::optional<uint64_t> CommitStamp();

 private:
  friend class SqlStatement;
  friend class TSQLiteTable;
  friend class TSQLiteStore;
  friend class detail::TableFeed;

  const char* BeginWrite() const override { return "BEGIN IMMEDIATE"; }
  const char* BeginRead() const override { return "BEGIN"; }
  void Control(std::string_view sql) override { Run(sql); }
  void RollBack(bool savepoint) override;
  // Runs exactly one statement to its end.
  void Run(std::string_view sql);

  sqlite3* Handle();
  // The statement kept for `sql` (null when none), which the caller owns until it gives it back
  // with Keep.
  sqlite3_stmt* TakeKept(const std::string& sql);
  void Keep(std::string sql, sqlite3_stmt* statement);
  void FinalizeKept();
  // Raises for result code `rc` with SQLite's message (or the code's text for an injected one).
  [[noreturn]] void Raise(int rc, bool injected) const;
  void OpenDatabase();
  void Configure();
  void SwitchToWal();

  std::string FDatabaseName;
  int FBusyTimeout = 5000;
  sqlite3* FDatabase = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> FKept;  // finalized at Close
  detail::StoreChoice<TSQLiteStore, &TSQLiteStore::GetDatabaseName> FStore;
  // The WAL index in SQLite's shared memory, read by CommitStamp; null until mapped.
  const volatile uint32_t* FWalIndex = nullptr;
};

}  // namespace db

#pragma GCC visibility pop
