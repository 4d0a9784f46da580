// The two storages of the demo's store and their pools.
#include "apps/demo/Storage.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "apps/demo/DemoError.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/Options.h"
#include "platform/db/SQLiteConnection.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// How long a start waits for another start on the same SQLite store that is filling it.
constexpr int kStartWaitMilliseconds = 120000;

// The data folder holds the store: one the demo makes is its owner's alone (the folders above it
// get the usual mode); one that exists keeps its mode.
void CreateDataFolder(const fs::path& folder) {
  std::error_code error;
  if (folder.has_parent_path()) {
    fs::create_directories(folder.parent_path(), error);
  }
  if (!error && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = std::error_code(errno, std::generic_category());
  }
  std::error_code ignored;
  if (!error && !fs::is_directory(folder, ignored)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    throw DemoError("Cannot create the data folder " + folder.string() + ": " + error.message());
  }
}

}  // namespace

SQLiteStorage::SQLiteStorage(std::string path) : FPath(std::move(path)), FStore(FPath) {
  FStore.SetPoolSize(kPooledConnections);
}

void SQLiteStorage::WithConnection(const std::function<void(db::TConnection&)>& use) {
  const db::TSQLiteStore::TLease connection = FStore.Borrow();
  use(*connection);
}

db::TConnection* SQLiteStorage::NewConnection(rtl::TComponent* owner) {
  auto* connection = new db::TSQLiteConnection(owner);
  connection->SetDatabaseName(FPath);
  connection->SetStore(&FStore);
  return connection;
}

std::unique_ptr<db::TConnection> SQLiteStorage::SetupConnection() {
  const fs::path folder = fs::path(FPath).lexically_normal().parent_path();
  if (!folder.empty()) {
    CreateDataFolder(folder);
  }
  auto connection = std::make_unique<db::TSQLiteConnection>(nullptr);
  connection->SetDatabaseName(FPath);
  connection->SetBusyTimeout(kStartWaitMilliseconds);
  return connection;
}

PgStorage::PgStorage(std::string connectionString, std::string passwordFile)
    : FConnectionString(std::move(connectionString)),
      FPasswordFile(std::move(passwordFile)),
      FStore(FConnectionString) {
  // Read now, so that a connection string the demo cannot use stops it at once.
  try {
    Connection(nullptr);
  } catch (const db::EDatabaseError& e) {
    throw DemoError(std::string("--database: ") + e.what() +
                    " (the demo reads it from --database-password-file FILE or PGPASSFILE)");
  }
}

PgStorage::~PgStorage() = default;

std::unique_ptr<db::TPgConnection> PgStorage::Connection(rtl::TComponent* owner) {
  auto connection = std::make_unique<db::TPgConnection>(owner);
  connection->SetConnectionString(FConnectionString);
  connection->SetPasswordFile(FPasswordFile);
  connection->SetStore(&FStore);
  return connection;
}

std::unique_ptr<db::TPgConnection> PgStorage::Take() {
  std::unique_lock lock(FLock);
  FReturned.wait(lock, [&] { return !FIdle.empty() || FLent < kPooledConnections; });
  ++FLent;
  if (!FIdle.empty()) {
    std::unique_ptr<db::TPgConnection> connection = std::move(FIdle.back());
    FIdle.pop_back();
    return connection;
  }
  lock.unlock();
  try {
    return Connection(nullptr);
  } catch (...) {
    GiveBack(nullptr);
    throw;
  }
}

void PgStorage::GiveBack(std::unique_ptr<db::TPgConnection> connection) {
  {
    std::lock_guard lock(FLock);
    --FLent;
    if (connection != nullptr) {
      FIdle.push_back(std::move(connection));
    }
  }
  FReturned.notify_one();
}

void PgStorage::Release(std::unique_ptr<db::TPgConnection> connection) noexcept {
  try {
    if (connection->InTransaction()) {
      connection->Rollback();
    }
  } catch (const std::exception&) {
    connection.reset();  // one that cannot roll back is not lent again
  }
  GiveBack(std::move(connection));
}

void PgStorage::WithConnection(const std::function<void(db::TConnection&)>& use) {
  struct Lease {
    PgStorage& Storage;
    std::unique_ptr<db::TPgConnection> Connection;
    ~Lease() { Storage.Release(std::move(Connection)); }
  } lease{*this, Take()};
  use(*lease.Connection);
}

db::TConnection* PgStorage::NewConnection(rtl::TComponent* owner) {
  return Connection(owner).release();
}

std::unique_ptr<db::TConnection> PgStorage::SetupConnection() {
  // Concurrent starts wait for each other on the schema's advisory lock.
  return Connection(nullptr);
}

std::unique_ptr<DemoStorage> OpenStorage(const DemoOptions& options) {
  if (!options.Database.empty()) {
    return std::make_unique<PgStorage>(options.Database, options.DatabasePasswordFile);
  }
  return std::make_unique<SQLiteStorage>(StorePath(options.DataDir));
}

}  // namespace demo
