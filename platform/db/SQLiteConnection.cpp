// Opening, configuring and closing a SQLite database, schema statements and transactions. A
// failure while opening closes the half-opened handle again, so a connection is either fully
// configured or closed.
#include "platform/db/SQLiteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/db/DataSet.h"
#include "platform/db/SQLiteTable.h"
#include "platform/db/SqlStatement.h"
#include "platform/rtl/ClassBuilder.h"

namespace db {

bool ESQLiteError::ViolatesForeignKey() const {
  return FExtendedCode == SQLITE_CONSTRAINT_FOREIGNKEY;
}

bool ESQLiteError::ViolatesUniqueness() const {
  return FExtendedCode == SQLITE_CONSTRAINT_UNIQUE || FExtendedCode == SQLITE_CONSTRAINT_PRIMARYKEY;
}

const rtl::TClassInfo& TSQLiteConnection::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TSQLiteConnection, TConnection>("TSQLiteConnection")
          .Property("DatabaseName", &TSQLiteConnection::GetDatabaseName,
                    &TSQLiteConnection::SetDatabaseName)
          .Property("BusyTimeout", &TSQLiteConnection::GetBusyTimeout,
                    &TSQLiteConnection::SetBusyTimeout)
          .Default(5000)
          .Property("Connected", &TSQLiteConnection::GetConnected, &TSQLiteConnection::SetConnected)
          .Default(false);
  return info;
}

TSQLiteConnection::TSQLiteConnection(rtl::TComponent* owner) : TConnection(owner) {}

TSQLiteConnection::~TSQLiteConnection() {
  Close();
}

void TSQLiteConnection::SetDatabaseName(const std::string& value) {
  if (value == FDatabaseName) {
    return;
  }
  if (GetConnected()) {
    throw EDatabaseError("Cannot change the database of an open connection");
  }
  if (FStore.Host() != nullptr) {
    throw EDatabaseError("Cannot change the database of a connection to a store");
  }
  FDatabaseName = value;
}

void TSQLiteConnection::SetStore(TSQLiteStore* value) {
  FStore.SetHost(value, GetConnected(), FDatabaseName);
}

TSQLiteStore& TSQLiteConnection::Store() {
  return FStore.InUse(FDatabaseName);
}

void TSQLiteConnection::SetBusyTimeout(int value) {
  FBusyTimeout = std::max(value, 0);
  if (GetConnected()) {
    sqlite3_busy_timeout(FDatabase, FBusyTimeout);
  }
}

void TSQLiteConnection::Open() {
  if (GetConnected()) {
    return;
  }
  if (FDatabaseName.empty()) {
    throw EDatabaseError("The connection has no DatabaseName");
  }
  OpenDatabase();
  try {
    Configure();
  } catch (...) {
    FinalizeKept();
    sqlite3_close_v2(FDatabase);
    FDatabase = nullptr;
    throw;
  }
}

namespace {

// A store holds password hashes and the audit trail: a new file is the owner's alone, and so are
// its WAL and shared-memory files, which SQLite creates with the mode of the database file. An
// existing file keeps the mode it has; what fails here (a missing folder) SQLite reports.
void CreateOwnerOnlyFile(const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file >= 0) {
    ::close(file);
  }
}

}  // namespace

void TSQLiteConnection::OpenDatabase() {
  if (ShouldFail()) {
    Raise(SQLITE_CANTOPEN, true);
  }
  if (FDatabaseName != ":memory:") {
    CreateOwnerOnlyFile(FDatabaseName);
  }
  // No URI filenames: the name is a path and nothing else.
  sqlite3* database = nullptr;
  const int rc = sqlite3_open_v2(FDatabaseName.c_str(), &database,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(rc);
    sqlite3_close_v2(database);
    throw ESQLiteError(message + ": " + FDatabaseName, rc);
  }
  FDatabase = database;
}

void TSQLiteConnection::Configure() {
  sqlite3_busy_timeout(FDatabase, FBusyTimeout);
  // WAL: readers never block the writer; FULL: every commit reaches the disk before it returns.
  SwitchToWal();
  Run("PRAGMA synchronous=FULL");
  Run("PRAGMA foreign_keys=ON");
  Run("PRAGMA recursive_triggers=ON");
}

void TSQLiteConnection::SwitchToWal() {
  // A new file's switch takes an exclusive lock without calling the busy handler, so a connection
  // that opens the file while another one switches it waits here instead.
  constexpr int kRetryMilliseconds = 10;
  for (int waited = 0;; waited += kRetryMilliseconds) {
    try {
      Run("PRAGMA journal_mode=WAL");
      return;
    } catch (const ESQLiteError& e) {
      if (e.GetResultCode() != SQLITE_BUSY || waited >= FBusyTimeout) {
        throw;
      }
    }
    sqlite3_sleep(kRetryMilliseconds);
  }
}

void TSQLiteConnection::Close() {
  if (!GetConnected()) {
    return;
  }
  CloseDataSets();
  // Every other statement is finalized by its owner's scope, so the handle closes at once.
  FinalizeKept();
  FWalIndex = nullptr;
  sqlite3_close_v2(FDatabase);
  FDatabase = nullptr;
}

sqlite3* TSQLiteConnection::Handle() {
  Open();
  return FDatabase;
}

sqlite3_stmt* TSQLiteConnection::TakeKept(const std::string& sql) {
  auto found = FKept.find(sql);
  if (found == FKept.end()) {
    return nullptr;
  }
  sqlite3_stmt* statement = found->second;
  FKept.erase(found);
  return statement;
}

void TSQLiteConnection::Keep(std::string sql, sqlite3_stmt* statement) {
  // A bound on what a connection keeps: the data layer's statements are a few per table.
  constexpr size_t kMostKept = 64;
  if (FDatabase == nullptr || sqlite3_db_handle(statement) != FDatabase ||
      FKept.size() >= kMostKept || !FKept.try_emplace(std::move(sql), statement).second) {
    sqlite3_finalize(statement);
  }
}

void TSQLiteConnection::FinalizeKept() {
  for (auto& [sql, statement] : FKept) {
    sqlite3_finalize(statement);
  }
  FKept.clear();
}

void TSQLiteConnection::Run(std::string_view sql) {
  SqlStatement statement(*this, sql, TPreparation::Kept);
  while (statement.Step()) {
  }
}

void TSQLiteConnection::ExecSQL(std::string_view sql) {
  while (sql.find_first_not_of(" \t\r\n") != std::string_view::npos) {
    SqlStatement statement(*this, sql);
    if (statement.IsEmpty()) {
      return;
    }
    while (statement.Step()) {
    }
    sql = statement.Tail();
  }
}

void TSQLiteConnection::ExecSQL(std::string_view sql, const std::vector<rtl::Variant>& params) {
  SqlStatement statement(*this, sql);
  if (statement.IsEmpty()) {
    throw EDatabaseError("No statement to run");
  }
  if (!SqlStatement(*this, statement.Tail()).IsEmpty()) {
    throw EDatabaseError("A statement with parameters must stand alone");
  }
  for (size_t i = 0; i < params.size(); ++i) {
    statement.Bind(static_cast<int>(i) + 1, params[i]);
  }
  while (statement.Step()) {
  }
}

TRows TSQLiteConnection::Query(std::string_view sql, const std::vector<rtl::Variant>& params,
                               TPreparation preparation) {
  SqlStatement statement(*this, sql, preparation);
  for (size_t i = 0; i < params.size(); ++i) {
    statement.Bind(static_cast<int>(i) + 1, params[i]);
  }
  TRows rows;
  while (statement.Step()) {
    std::vector<rtl::Variant>& row = rows.emplace_back();
    for (int column = 0; column < statement.ColumnCount(); ++column) {
      row.push_back(statement.Column(column));
    }
  }
  return rows;
}

bool TSQLiteConnection::TableExists(const std::string& table) {
  return !Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {table}).empty();
}

uint64_t TSQLiteConnection::TableVersion(const std::string& table) {
  return Store().TableVersion(*this, table);
}

TDataSet* TSQLiteConnection::NewTable(rtl::TComponent* owner, const std::string& table) {
  auto* dataSet = new TSQLiteTable(owner);
  dataSet->SetConnection(this);
  dataSet->SetTableName(table);
  return dataSet;
}

void TSQLiteConnection::StartTransaction() {
  Run("BEGIN IMMEDIATE");
}

void TSQLiteConnection::Commit() {
  Run("COMMIT");
}

void TSQLiteConnection::Rollback() {
  Run("ROLLBACK");
}

bool TSQLiteConnection::InTransaction() const {
  return GetConnected() && sqlite3_get_autocommit(FDatabase) == 0;
}

void TSQLiteConnection::RollBack(bool savepoint) {
  // Not counted by the fault countdown. SQLite may already have rolled the whole transaction
  // back after an I/O error, and then there is nothing left to name.
  if (FDatabase == nullptr || sqlite3_get_autocommit(FDatabase) != 0) {
    return;
  }
  sqlite3_exec(FDatabase, savepoint ? "ROLLBACK TO post; RELEASE post" : "ROLLBACK", nullptr,
               nullptr, nullptr);
}

std::optional<uint64_t> TSQLiteConnection::CommitStamp() {
  // SQLite's WAL index (documented for its unix VFS) starts with a header whose first word is the
  // format's version and whose third counts the transactions committed; the fifth is the last
  // frame. The mapping is the connection's own, reached through the VFS's public methods.
  constexpr uint32_t kWalIndexVersion = 3007000;
  if (FWalIndex == nullptr && FDatabase != nullptr) {
    sqlite3_file* file = nullptr;
    volatile void* region = nullptr;
    if (sqlite3_file_control(FDatabase, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
        file != nullptr && file->pMethods != nullptr && file->pMethods->iVersion >= 2 &&
        file->pMethods->xShmMap(file, 0, 32768, 0, &region) == SQLITE_OK) {
      FWalIndex = static_cast<const volatile uint32_t*>(region);
    }
  }
  if (FWalIndex == nullptr || FWalIndex[0] != kWalIndexVersion) {
    return std::nullopt;
  }
  const uint64_t stamp = (static_cast<uint64_t>(FWalIndex[2]) << 32) | FWalIndex[4];
  std::atomic_thread_fence(std::memory_order_acquire);
  return stamp;
}

void TSQLiteConnection::Raise(int rc, bool injected) const {
  if (injected || FDatabase == nullptr) {
    throw ESQLiteError(sqlite3_errstr(rc), rc);
  }
  throw ESQLiteError(sqlite3_errmsg(FDatabase), sqlite3_extended_errcode(FDatabase));
}

}  // namespace db
