// TPgConnection: a PostgreSQL database on a server that several machines share, reached through
// libpq, for the data sets (TPgTable) that name this connection.
//
// The connection string is libpq's ("host=... port=... dbname=... user=..." or a postgresql://
// address) and must not hold a password: the password comes from a password file, the
// PasswordFile property or libpq's PGPASSFILE, so that it never stands on a command line or in a
// setting, and no error names it. A server that cannot be reached raises an error naming the host
// and libpq's reason. When the server went away (restarted, say), the next operation connects
// again, listens again and makes every data set read its table anew at its next check, but never
// inside a host's transaction: that raises, since the transaction's work is gone, until the host
// rolls it back.
//
// Change tracking: the first data set over a table installs statement triggers that journal the
// identity of every row an insert, update or delete changed in `dataset_changes`, give the table a
// new version (the number of its last entry, from one sequence of the database) in
// `dataset_versions`, and announce the table with that version ("<version> <table>") on the
// channel `dataset_changes`, once per statement that changed rows. The journal keeps each table's
// last kJournalWindow entries; `dataset_versions` holds the floor below which a table's entries
// are gone, so a reader further behind reads the table anew, as after a truncate. The connection
// listens on the channel and drains what arrived, without waiting, at every check, handing it to
// its store (PgStore.h), whose data sets share each table's rows: a check while nothing changed
// costs no round trip, and the rows that are behind are caught up from the journal once for the
// process.
//
// Statements with parameters are written with ?1, ?2, ... as on SQLite (the connection numbers
// them as PostgreSQL does); parameters the values do not reach are Null. The session works in
// UTC with ISO dates. The data layer's own transactions (a post's, a consistent read's) send
// their start with their first statement, in one round trip.
//
// Fault injection, as TSQLiteConnection's: FailNthCall(n) makes the n-th call to the server from
// then on fail without being made; calls that clean up after a failure are not counted.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/PgStore.h"
#include "platform/db/StoreChoice.h"

struct pg_conn;
struct pg_result;

namespace db {

// A statement the server refused: the message is the server's, the state its SQLSTATE code.
class EPgError : public ESqlError {
 public:
  EPgError(std::string message, std::string sqlState)
      : ESqlError(std::move(message)), FSqlState(std::move(sqlState)) {}
  const std::string& GetSqlState() const { return FSqlState; }
  bool ViolatesForeignKey() const override { return FSqlState == "23503"; }
  bool ViolatesUniqueness() const override { return FSqlState == "23505"; }

 private:
  std::string FSqlState;
};

namespace detail {
struct PgResultFree {
  void operator()(pg_result* result) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultFree>;
}  // namespace detail

class TPgConnection : public TConnection {
  RTL_CLASS(TPgConnection)

 public:
  explicit TPgConnection(rtl::TComponent* owner);
  // Closes the data sets using this connection, then the connection.
  ~TPgConnection() override;

  // Raise EDatabaseError when changed while connected; the connection string also for one that
  // holds a password or that libpq cannot read.
  const std::string& GetConnectionString() const { return FConnectionString; }
  void SetConnectionString(const std::string& value);
  const std::string& GetPasswordFile() const { return FPasswordFile; }
  void SetPasswordFile(const std::string& value);
  bool GetConnected() const override { return FConnection != nullptr; }
  // The store the connection's data sets share rows through; null: one of the connection's own.
  // The host's store must outlive the connection. Raises EDatabaseError when changed while
  // connected, or for a store of another database.
  TPgStore* GetStore() const { return FStore.Host(); }
  void SetStore(TPgStore* value);
  // The store in use: the host's, or the connection's own.
  TPgStore& Store();

  void Open() override;
  void Close() override;

  void ExecSQL(std::string_view sql) override;
  void ExecSQL(std::string_view sql, const std::vector<rtl::Variant>& params) override;
  TRows Query(std::string_view sql, const std::vector<rtl::Variant>& params = {},
              TPreparation preparation = TPreparation::Once) override;

  void StartTransaction() override;
  // Raises when the server rolled the transaction back instead (a statement in it had failed).
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  // A transaction-scoped advisory lock.
  void LockSchema() override;

  // Journal entries kept per table.
  static constexpr int64_t kJournalWindow = 20000;

  // The table's version in `dataset_versions`; tracks the table first when it is not yet tracked.
  // `table` is the name as stored (the quoted form's content).
  uint64_t TableVersion(const std::string& table) override;
  // One round trip: the announcement of another machine's commit may not have arrived yet.
  uint64_t CommittedVersions(const std::vector<std::string>& tables) override;
  bool CommittedVersionsAskServer() const override { return true; }
  bool TableExists(const std::string& table) override;
  // Waits up to `milliseconds` until an announcement of another connection's committed change
  // has arrived (one that came since the last call counts); true when one did. Another connection's
  // commit reaches this one's data sets at their first check after its announcement arrived, which
  // a host that must see it at once (a test, say) waits for here.
  bool AwaitAnnouncement(int milliseconds);
  std::string IdentityColumn() const override;
  std::string RowIdentity() const override { return "\"id\""; }
  // A TPgTable.
  TDataSet* NewTable(rtl::TComponent* owner, const std::string& table) override;

 private:
  friend class TPgTable;
  friend class TPgStore;
  friend struct detail::PgShape;
  friend class detail::PgTableFeed;

  const char* BeginWrite() const override { return "BEGIN"; }
  const char* BeginRead() const override {
    return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
  }
  // The start of the engine's own transaction waits to go with its first statement.
  void Control(std::string_view sql) override;
  void RollBack(bool savepoint) override;

  // Runs one statement with `params` bound to ?1, ?2, ...
  detail::PgResult Run(std::string_view sql, const std::vector<rtl::Variant>& params = {},
                       TPreparation preparation = TPreparation::Once);
  // Run's one try.
  detail::PgResult Send(std::string_view sql, const std::vector<rtl::Variant>& params,
                        TPreparation preparation);
  // Runs the statement (prepared as `prepared`, when not null), after the pending start of a
  // transaction when there is one.
  detail::PgResult Execute(pg_conn* connection, const char* prepared, const std::string& text,
                           int count, const char* const* values);
  // The next statement's result in a pipeline.
  static detail::PgResult PipelineResult(pg_conn* connection);
  // Runs statements without parameters.
  void RunScript(std::string_view sql);
  // `result`, or the server's error raised.
  detail::PgResult Checked(detail::PgResult result) const;
  // Connects when not connected, and again when the server went away outside a transaction.
  pg_conn* Usable();
  void Connect();
  void Disconnect();
  [[noreturn]] void RaiseLost() const;
  // Hands what the server announced to the store, without waiting; a connection found lost is
  // made again, unless inside a host's transaction.
  void DrainNotifications();
  // Hands the store what the statements so far have read of the server's announcements.
  void TakeAnnouncements();
  // Installs the table's triggers when they are missing; `table` is the name as stored.
  void EnsureTracked(const std::string& table);
  // Whether the table (`quoted`) has its four journal triggers.
  bool IsTracked(const std::string& quoted);
  // The name of the table's identity column; raises when it has none.
  std::string IdentityOf(const std::string& table);
  // `text` as an SQL string literal, for a trigger's arguments, which take no parameters.
  std::string Literal(const std::string& text);
  [[noreturn]] static void RaiseNoIdentity(const std::string& table);
  // A catch-up of `table` in one statement, so in one snapshot. With ?1 the table's name and ?2
  // the version a reader holds, each row gives the table's version, its journal's floor, whether
  // entries follow since (Null: none), the identity of a row journalled since (Null with an entry:
  // a truncate, every row), and then `columns`, of the table as "t", of that row (Null: gone).
  // `identity` is the identity column, quoted.
  static std::string JournalQuery(const std::string& table, const std::string& identity,
                                  const std::string& columns);
  // The version the server holds now (inside this connection's transaction, as it sees it).
  uint64_t ReadVersion(const std::string& table);
  [[noreturn]] static void RaiseLostTracking(const std::string& table);
  std::string Where() const;

  std::string FConnectionString;
  std::string FPasswordFile;
  pg_conn* FConnection = nullptr;
  // Set from StartTransaction to Commit or Rollback, so that a lost connection is not replaced
  // inside it.
  bool FHostTransaction = false;
  // Whether the last statement was sent inside a transaction, whose work a lost connection took.
  bool FSentInTransaction = false;
  // The start of the engine's own transaction (BeginWrite, BeginRead), not sent yet.
  const char* FPendingBegin = nullptr;
  std::unordered_map<std::string, std::string> FPrepared;  // text → statement name
  detail::StoreChoice<TPgStore, &TPgStore::GetConnectionString> FStore;
  // Whether other connections' announcements arrived since AwaitAnnouncement last looked.
  bool FAnnounced = false;
  uint64_t FConnects = 0;
};

}  // namespace db

#pragma GCC visibility pop
