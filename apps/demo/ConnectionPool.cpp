// Leasing and giving back the pool's connections.
#include "apps/demo/ConnectionPool.h"

namespace demo {

ConnectionPool::Lease::~Lease() {
  if (FConnection != nullptr) {
    FPool->GiveBack(std::move(FConnection));
  }
}

ConnectionPool::ConnectionPool(std::string databaseName, size_t limit)
    : FDatabaseName(std::move(databaseName)), FLimit(limit == 0 ? 1 : limit) {}

ConnectionPool::Lease ConnectionPool::Acquire() {
  std::unique_lock lock(FLock);
  FReturned.wait(lock, [this] { return !FIdle.empty() || FOpen < FLimit; });
  if (!FIdle.empty()) {
    std::unique_ptr<db::TSQLiteConnection> connection = std::move(FIdle.back());
    FIdle.pop_back();
    return Lease(*this, std::move(connection));
  }
  ++FOpen;
  lock.unlock();
  // Opened by its first statement, outside the lock.
  auto connection = std::make_unique<db::TSQLiteConnection>(nullptr);
  connection->SetDatabaseName(FDatabaseName);
  return Lease(*this, std::move(connection));
}

size_t ConnectionPool::GetOpenCount() const {
  std::lock_guard lock(FLock);
  return FOpen;
}

void ConnectionPool::GiveBack(std::unique_ptr<db::TSQLiteConnection> connection) {
  {
    std::lock_guard lock(FLock);
    FIdle.push_back(std::move(connection));
  }
  FReturned.notify_one();
}

}  // namespace demo
