// The per-session queues on their own, over a small worker pool: a session's jobs run in order
// and one at a time without keeping other sessions' jobs from the workers, and a session can
// have only so many pending.
#include "platform/web/server/SessionQueues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

#include "platform/web/server/tests/Waiting.h"

namespace web::testing {
namespace {

class SessionQueuesTest : public ::testing::Test {
 protected:
  ~SessionQueuesTest() override {
    FGate.Open();  // a failed expectation must not leave a job held
    FWorkers.join();
  }

  // A job that counts itself in `FDone` once it ends.
  SessionQueues::Job Counted() {
    return [this] { FDone.Add(); };
  }
  // A job that waits at the gate, then counts itself.
  SessionQueues::Job Held() {
    return [this] {
      FGate.Pass();
      FDone.Add();
    };
  }

  boost::asio::thread_pool FWorkers{3};
  SessionQueues FQueues{FWorkers.get_executor(), 8};
  Gate FGate;
  Events FDone;
};

TEST_F(SessionQueuesTest, ASessionsJobsRunInOrderOneAtATimeWhileOtherSessionsRun) {
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> running = 0;
  std::atomic<int> mostAtOnce = 0;
  constexpr int kJobs = 8;
  for (int n = 0; n < kJobs; ++n) {
    ASSERT_TRUE(FQueues.Post("a", [&, n] {
      const int now = ++running;
      mostAtOnce = std::max(mostAtOnce.load(), now);
      if (n == 0) {
        FGate.Pass();
      }
      {
        std::lock_guard hold(lock);
        order.push_back(n);
      }
      --running;
      FDone.Add();
    }));
  }
  ASSERT_TRUE(FGate.WaitFor(1));
  // Posted after the session's later jobs, these overtake them on the free workers.
  ASSERT_TRUE(FQueues.Post("b", Counted()));
  ASSERT_TRUE(FQueues.Post("", Counted()));
  ASSERT_TRUE(FDone.WaitFor(2)) << "the other jobs waited for the held session";
  {
    std::lock_guard hold(lock);
    EXPECT_TRUE(order.empty()) << "a later job of the session ran before its first ended";
  }
  FGate.Open();
  ASSERT_TRUE(FDone.WaitFor(2 + kJobs));
  std::vector<int> expected(kJobs);
  std::iota(expected.begin(), expected.end(), 0);
  std::lock_guard hold(lock);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(mostAtOnce, 1);
}

TEST_F(SessionQueuesTest, AJobBeyondTheSessionsBoundIsRefused) {
  ASSERT_TRUE(FQueues.Post("a", Held()));
  ASSERT_TRUE(FGate.WaitFor(1));
  for (int pending = 2; pending <= 8; ++pending) {
    ASSERT_TRUE(FQueues.Post("a", Counted())) << "pending job " << pending;
  }
  EXPECT_FALSE(FQueues.Post("a", Counted())) << "a ninth pending job";
  EXPECT_TRUE(FQueues.Post("b", Counted())) << "another session has a bound of its own";
  EXPECT_TRUE(FQueues.Post("", Counted())) << "a job of no session waits in no queue";
  FGate.Open();
  ASSERT_TRUE(FDone.WaitFor(10));
  EXPECT_TRUE(FQueues.Post("a", Counted())) << "the session has room again";
  EXPECT_TRUE(FDone.WaitFor(11));
}

}  // namespace
}  // namespace web::testing
