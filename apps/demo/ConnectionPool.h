// A per-process pool of connections to the demo's store file, for short look-ups: signing in,
// the check at the start of each request of a signed-in session, permission checks and the audit
// trail each lease a connection for one question and give it back, so a session holds no
// connection between its requests and a thousand sessions share a handful of file descriptors.
// At most `limit` connections are ever open; a lease beyond that waits for one to come back.
// It knows only the data layer, so it can move down into platform/db once that has a pool.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/SQLiteConnection.h"

namespace demo {

class ConnectionPool {
 public:
  // A connection of the pool, given back when the lease ends.
  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<db::TSQLiteConnection> connection)
        : FPool(&pool), FConnection(std::move(connection)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();

    db::TSQLiteConnection& operator*() const { return *FConnection; }
    db::TSQLiteConnection* operator->() const { return FConnection.get(); }

   private:
    ConnectionPool* FPool;
    std::unique_ptr<db::TSQLiteConnection> FConnection;  // null once moved from
  };

  ConnectionPool(std::string databaseName, size_t limit);
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // An idle connection, or a new one while fewer than the limit are open; otherwise waits for
  // one to be given back. Thread-safe.
  Lease Acquire();
  // Connections open now, leased or idle.
  size_t GetOpenCount() const;

 private:
  void GiveBack(std::unique_ptr<db::TSQLiteConnection> connection);

  const std::string FDatabaseName;
  const size_t FLimit;
  mutable std::mutex FLock;
  std::condition_variable FReturned;
  std::vector<std::unique_ptr<db::TSQLiteConnection>> FIdle;
  size_t FOpen = 0;
};

}  // namespace demo
