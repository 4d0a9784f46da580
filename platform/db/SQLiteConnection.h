// TSQLiteConnection: one SQLite database file opened for the data sets that name this connection.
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

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/db/SQLiteStore.h"
#include "platform/rtl/Component.h"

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
class ESQLiteError : public EDatabaseError {
 public:
  ESQLiteError(std::string message, int extendedCode)
      : EDatabaseError(std::move(message)), FExtendedCode(extendedCode) {}
  int GetResultCode() const { return FExtendedCode & 0xFF; }
  int GetExtendedCode() const { return FExtendedCode; }
  // Whether a foreign key refused the write: it named a row that does not exist, or removed one
  // that others still name.
  bool ViolatesForeignKey() const;
  // Whether a unique key or primary key refused the write: another row holds its values.
  bool ViolatesUniqueness() const;

 private:
  int FExtendedCode;
};

// `name` as an SQL identifier: in double quotes, each double quote doubled. Raises
// EDatabaseError for a name holding a NUL byte, which SQL text cannot carry.
std::string QuoteIdentifier(std::string_view name);

class TSQLiteConnection : public rtl::TComponent {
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
  bool GetConnected() const { return FDatabase != nullptr; }
  // The store the connection's data sets share rows through; null: one of the connection's own.
  // The host's store must outlive the connection. Raises EDatabaseError when changed while
  // connected, or for a store of another database file.
  TSQLiteStore* GetStore() const { return FStore; }
  void SetStore(TSQLiteStore* value);
  // The store in use: the host's, or the connection's own.
  TSQLiteStore& Store();
  // Set while a stored form is read, connecting happens in Loaded.
  void SetConnected(bool value);

  // Opens the database; raises ESQLiteError with SQLite's message and stays closed on failure.
  // Opening an open connection changes nothing.
  void Open();
  // Closes every data set open on this connection, then the database; a transaction still open
  // is rolled back.
  void Close();
  void Loaded() override;

  // Runs one or more statements without parameters (schema work); opens the connection first.
  void ExecSQL(std::string_view sql);
  // Runs one statement with `params` bound to ?1, ?2, ... in order.
  void ExecSQL(std::string_view sql, const std::vector<rtl::Variant>& params);

  // An explicit transaction of the host. Posts made inside it become durable with Commit; after a
  // Rollback, data sets that posted inside it must be reopened to show the database again.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Catches up every open data set of this connection that has no pending edit or insert
  // (TDataSet::Refresh): cheap while nothing was committed since they last looked.
  void CatchUp();
  // A number that changes with every commit to the database by any connection of any process,
  // read from SQLite's shared memory without a statement; none when it cannot be read.
  std::optional<uint64_t> CommitStamp();

  // Fault injection (see above): 0 disarms. FaultFired tells whether the armed call has failed.
  void FailNthCall(int n);
  bool FaultFired() const { return FFaultFired; }

  void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

 private:
  friend class SqlStatement;
  friend class TSQLiteTable;
  friend class TSQLiteStore;
  friend class detail::TableFeed;

  bool HasDataSets() const { return !FDataSets.empty(); }

  // The data sets that the connection closes when it closes; each detaches when destroyed.
  void AttachDataSet(TDataSet* dataSet);
  void DetachDataSet(TDataSet* dataSet);
  // Runs `write` as one transaction of its own (a savepoint inside a host's transaction): either
  // it and the commit succeed, or everything it did is rolled back and the error raised. Its own
  // transaction takes the write lock first, so that what it reads stays true until it commits.
  template <class F>
  void WriteAtomically(F&& write);
  // Runs `read` inside one read transaction, so that its statements see one state of the
  // database (inside a host's transaction, that one).
  template <class F>
  void ReadConsistently(F&& read);
  // Ends the transaction or the savepoint after a failure. Cleanup: never fails, never counted.
  void RollBack(bool savepoint);
  // Runs exactly one statement to its end.
  void Run(std::string_view sql);

  sqlite3* Handle();
  // The statement kept for `sql` (null when none), which the caller owns until it gives it back
  // with Keep.
  sqlite3_stmt* TakeKept(const std::string& sql);
  void Keep(std::string sql, sqlite3_stmt* statement);
  void FinalizeKept();
  // Counts one call against the armed fault; true when this call is the one to fail.
  bool ShouldFail();
  // Raises for result code `rc` with SQLite's message (or the code's text for an injected one).
  [[noreturn]] void Raise(int rc, bool injected) const;
  void OpenDatabase();
  void Configure();
  void SwitchToWal();

  std::string FDatabaseName;
  int FBusyTimeout = 5000;
  bool FStreamedConnected = false;
  sqlite3* FDatabase = nullptr;
  std::vector<TDataSet*> FDataSets;                      // not owned
  std::unordered_map<std::string, sqlite3_stmt*> FKept;  // finalized at Close
  TSQLiteStore* FStore = nullptr;                        // not owned
  std::unique_ptr<TSQLiteStore> FOwnStore;
  // The WAL index in SQLite's shared memory, read by CommitStamp; null until mapped.
  const volatile uint32_t* FWalIndex = nullptr;
  int FFaultCountdown = 0;
  bool FFaultFired = false;
};

template <class F>
void TSQLiteConnection::WriteAtomically(F&& write) {
  const bool savepoint = InTransaction();
  Run(savepoint ? "SAVEPOINT post" : "BEGIN IMMEDIATE");
  try {
    write();
    Run(savepoint ? "RELEASE post" : "COMMIT");
  } catch (...) {
    RollBack(savepoint);
    throw;
  }
}

template <class F>
void TSQLiteConnection::ReadConsistently(F&& read) {
  if (InTransaction()) {
    read();
    return;
  }
  Run("BEGIN");
  try {
    read();
    Run("COMMIT");
  } catch (...) {
    RollBack(false);
    throw;
  }
}

}  // namespace db
