// The pool of store connections: connections are reused, never more than the limit are open, and
// a lease beyond the limit waits until another is given back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "apps/demo/ConnectionPool.h"
#include "apps/demo/tests/TempDir.h"

namespace demo::testing {
namespace {

class Pool : public ::testing::Test {
 protected:
  TempDir Folder;
  ConnectionPool Connections{Folder.File("store.db"), 2};
};

TEST_F(Pool, ReusesAGivenBackConnection) {
  db::TSQLiteConnection* first = nullptr;
  {
    const ConnectionPool::Lease lease = Connections.Acquire();
    lease->ExecSQL("CREATE TABLE t (x INTEGER)");
    first = &*lease;
  }
  const ConnectionPool::Lease again = Connections.Acquire();
  EXPECT_EQ(&*again, first);
  EXPECT_EQ(Connections.GetOpenCount(), 1u);
}

TEST_F(Pool, ALeaseBeyondTheLimitWaitsForOneToComeBack) {
  std::optional<ConnectionPool::Lease> first(Connections.Acquire());
  const ConnectionPool::Lease second = Connections.Acquire();
  db::TSQLiteConnection* const firstConnection = &**first;
  std::atomic<bool> leased = false;
  db::TSQLiteConnection* third = nullptr;
  std::thread waiter([&] {
    const ConnectionPool::Lease lease = Connections.Acquire();
    third = &*lease;
    leased = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(leased);
  first.reset();
  waiter.join();
  EXPECT_TRUE(leased);
  EXPECT_EQ(third, firstConnection);
  EXPECT_EQ(Connections.GetOpenCount(), 2u);
}

}  // namespace
}  // namespace demo::testing
