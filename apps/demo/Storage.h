// Where the demo keeps its store: a SQLite file on this machine (the embedded default), or a
// PostgreSQL database that several instances of the demo share. Either way the process borrows
// connections for short look-ups and writes (sign-in, the session check, permission checks, the
// audit trail) from a pool of at most kPooledConnections, and a session showing the
// administration page has a connection of its own for the page's data sets.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SQLiteStore.h"

namespace demo {

struct DemoOptions;

// Connections the process opens to its store for short look-ups, at most.
inline constexpr size_t kPooledConnections = 4;

class DemoStorage {
 public:
  virtual ~DemoStorage() = default;
  // Runs `use` on a connection lent for that long; a borrower beyond the pool's size waits. A
  // transaction `use` left open is rolled back before the next borrower gets the connection.
  virtual void WithConnection(const std::function<void(db::TConnection&)>& use) = 0;
  // WithConnection for a `use` that gives a value.
  template <class F>
  auto With(F&& use) {
    using TResult = std::invoke_result_t<F&, db::TConnection&>;
    if constexpr (std::is_void_v<TResult>) {
      WithConnection(use);
    } else {
      std::optional<TResult> result;
      WithConnection([&](db::TConnection& connection) { result.emplace(use(connection)); });
      return *std::move(result);
    }
  }
  // A session's own connection, owned by `owner`, connected at first use.
  virtual db::TConnection* NewConnection(rtl::TComponent* owner) = 0;
  // A connection for preparing the store, which waits long enough for another start preparing
  // the same store. Raises DemoError when the store's place cannot be made.
  virtual std::unique_ptr<db::TConnection> SetupConnection() = 0;
  // Whether the data sets of all sessions share each table's rows, which are then worth reading
  // once at start (ReadSharedRows).
  virtual bool SharesRows() const { return false; }
  // What the store is, for messages: the file's path or the database's connection string.
  virtual const std::string& Describe() const = 0;
  // How to name a store that does not exist yet, e.g. "a data folder without one (--data DIR)".
  virtual const char* NewStoreHint() const = 0;
};

// A SQLite file: the data sets of every session share each table's rows through one store.
class SQLiteStorage : public DemoStorage {
 public:
  explicit SQLiteStorage(std::string path);
  void WithConnection(const std::function<void(db::TConnection&)>& use) override;
  db::TConnection* NewConnection(rtl::TComponent* owner) override;
  // Creates the file's folder first, its owner's alone.
  std::unique_ptr<db::TConnection> SetupConnection() override;
  bool SharesRows() const override { return true; }
  const std::string& Describe() const override { return FPath; }
  const char* NewStoreHint() const override { return "a data folder without one (--data DIR)"; }

 private:
  const std::string FPath;
  db::TSQLiteStore FStore;
};

// A PostgreSQL database, named by a libpq connection string or postgresql:// address without a
// password: the password comes from `passwordFile`, or when that is empty from the file
// PGPASSFILE names. The data sets of every session share each table's rows through one store.
class PgStorage : public DemoStorage {
 public:
  // Raises DemoError for a connection string that holds a password or cannot be read.
  PgStorage(std::string connectionString, std::string passwordFile);
  ~PgStorage() override;
  void WithConnection(const std::function<void(db::TConnection&)>& use) override;
  db::TConnection* NewConnection(rtl::TComponent* owner) override;
  std::unique_ptr<db::TConnection> SetupConnection() override;
  bool SharesRows() const override { return true; }
  const std::string& Describe() const override { return FConnectionString; }
  const char* NewStoreHint() const override { return "a database without one (--database)"; }

 private:
  std::unique_ptr<db::TPgConnection> Connection(rtl::TComponent* owner);
  std::unique_ptr<db::TPgConnection> Take();
  void GiveBack(std::unique_ptr<db::TPgConnection> connection);
  // Gives back a borrowed connection without a transaction left open.
  void Release(std::unique_ptr<db::TPgConnection> connection) noexcept;

  const std::string FConnectionString;
  const std::string FPasswordFile;
  // Before the pool: its connections use it.
  db::TPgStore FStore;
  std::mutex FLock;
  std::condition_variable FReturned;
  std::vector<std::unique_ptr<db::TPgConnection>> FIdle;
  size_t FLent = 0;
};

// The storage the options name: the PostgreSQL database of --database, or else the SQLite file of
// the data folder.
std::unique_ptr<DemoStorage> OpenStorage(const DemoOptions& options);

}  // namespace demo
