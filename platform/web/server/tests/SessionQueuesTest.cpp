// The per-session queues on their own, over a small worker pool and a lane: a session's jobs run
// in order and one at a time without keeping other sessions' jobs from the workers, and a
// session can have only so many pending; a job given a lane runs at once on the posting thread
// when its session has nothing pending, else on its lane after the running job, and what is
// left of it runs on a worker, still in the session's turn.
#include "platform/web/server/SessionQueues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <numeric>
#include <thread>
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
    return [this] {
      FDone.Add();
      return SessionQueues::Rest();
    };
  }
  // A job that waits at the gate, then counts itself.
  SessionQueues::Job Held() {
    return [this] {
      FGate.Pass();
      FDone.Add();
      return SessionQueues::Rest();
    };
  }

  boost::asio::thread_pool FWorkers{3};
  SessionQueues FQueues{FWorkers.get_executor(), 8};
  Gate FGate;
  Events FDone;
};

// The queues with a lane: an I/O thread's io_context of its own.
class LaneQueuesTest : public SessionQueuesTest {
 protected:
  ~LaneQueuesTest() override {
    FGate.Open();
    FKeep.reset();
    FLaneThread.join();
  }

  // Posts `job` for session `id` from the lane's thread, as a connection does; returns whether
  // the job had run by the time Post returned.
  bool PostFromLane(const std::string& id, SessionQueues::Job job) {
    Events posted;
    FRanAtOnce = false;
    boost::asio::post(FLane, [&, job = std::move(job)]() mutable {
      posting = true;
      FQueues.Post(
          id,
          [this, job = std::move(job)] {
            FRanAtOnce = FRanAtOnce || posting;
            return job();
          },
          FLane.get_executor());
      posting = false;
      posted.Add();
    });
    EXPECT_TRUE(posted.WaitFor(1));
    return FRanAtOnce;
  }
  // A job that notes the thread it ran on, then counts itself.
  SessionQueues::Job Noted(std::thread::id& ranOn) {
    return [this, &ranOn] {
      ranOn = std::this_thread::get_id();
      FDone.Add();
      return SessionQueues::Rest();
    };
  }

  boost::asio::io_context FLane{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> FKeep =
      boost::asio::make_work_guard(FLane);
  std::thread FLaneThread{[this] { FLane.run(); }};
  std::atomic<bool> FRanAtOnce = false;
  // Set while PostFromLane's call to Post has not returned.
  static thread_local bool posting;
};

thread_local bool LaneQueuesTest::posting = false;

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
      return SessionQueues::Rest();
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

TEST_F(LaneQueuesTest, AJobOfAnIdleSessionRunsAtOnceOnThePostingLane) {
  std::thread::id ranOn;
  EXPECT_TRUE(PostFromLane("a", Noted(ranOn)));
  ASSERT_TRUE(FDone.WaitFor(1));
  EXPECT_EQ(ranOn, FLaneThread.get_id());
}

TEST_F(LaneQueuesTest, AJobBehindARunningOneRunsOnItsLaneOnceThatEnds) {
  ASSERT_TRUE(FQueues.Post("a", Held()));
  ASSERT_TRUE(FGate.WaitFor(1));
  std::thread::id ranOn;
  EXPECT_FALSE(PostFromLane("a", Noted(ranOn)));
  EXPECT_FALSE(FDone.WaitFor(1, 50ms)) << "it ran beside the session's running job";
  FGate.Open();
  ASSERT_TRUE(FDone.WaitFor(2));
  EXPECT_EQ(ranOn, FLaneThread.get_id()) << "it ran where the job before it ended";
}

TEST_F(LaneQueuesTest, WhatIsLeftOfALaneJobRunsOnAWorkerInTheSessionsTurn) {
  std::thread::id restOn;
  PostFromLane("a", [&] {
    return SessionQueues::Rest([&] {
      restOn = std::this_thread::get_id();
      FGate.Pass();
      FDone.Add();
    });
  });
  ASSERT_TRUE(FGate.WaitFor(1));
  // The lane is free while the rest runs; the session's next job waits for it.
  Events laneFree;
  boost::asio::post(FLane, [&] { laneFree.Add(); });
  EXPECT_TRUE(laneFree.WaitFor(1)) << "the rest held the lane";
  ASSERT_TRUE(FQueues.Post("a", Counted()));
  EXPECT_FALSE(FDone.WaitFor(1, 50ms)) << "the next job ran before the rest ended";
  FGate.Open();
  ASSERT_TRUE(FDone.WaitFor(2));
  EXPECT_NE(restOn, FLaneThread.get_id());
}

}  // namespace
}  // namespace web::testing
