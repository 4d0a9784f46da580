// Password work in bounded turns: a few run at once, a few more wait and are served in the order
// they came, the rest are refused at once with the busy message; hashing, verification and
// sign-in take their turns from the process's work.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Passwords.h"
#include "core/tests/StoreFixture.h"

namespace core::testing {
namespace {

using namespace std::chrono_literals;

// Whether `count` callers wait at `work` within a few seconds.
bool WaitersCome(BoundedWork& work, int count) {
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (work.GetWaiting() < count) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

// Callers that hold turns of a BoundedWork until the test lets them go.
class Holders {
 public:
  explicit Holders(BoundedWork& work) : FWork(work), FReleased(FRelease.get_future().share()) {}
  ~Holders() { Release(); }

  // Starts a caller that takes a turn and keeps it; whether it got one within a few seconds.
  bool Hold() {
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    FThreads.emplace_back([this, holding = std::move(holding)]() mutable {
      FWork.Run([&] {
        holding.set_value();
        FReleased.wait();
      });
    });
    return held.wait_for(3s) == std::future_status::ready;
  }
  void Release() {
    if (!FDone) {
      FDone = true;
      FRelease.set_value();
    }
    for (std::thread& thread : FThreads) {
      if (thread.joinable()) {
        thread.join();
      }
    }
  }

 private:
  BoundedWork& FWork;
  std::promise<void> FRelease;
  std::shared_future<void> FReleased;
  bool FDone = false;
  std::vector<std::thread> FThreads;
};

TEST(BoundedWork, BeyondTheTurnsCallersWaitAndBeyondTheWaitingPlacesAreRefused) {
  BoundedWork work({2, 1});
  Holders holders(work);
  ASSERT_TRUE(holders.Hold());
  ASSERT_TRUE(holders.Hold());
  bool waiterRan = false;
  std::thread waiter([&] { work.Run([&] { waiterRan = true; }); });
  ASSERT_TRUE(WaitersCome(work, 1));
  try {
    work.Run([] { FAIL() << "ran beyond the turns and the waiting places"; });
    ADD_FAILURE() << "not refused";
  } catch (const EPasswordBusy& e) {
    EXPECT_EQ(e.Message(), kPasswordsBusy);
  }
  holders.Release();
  waiter.join();
  EXPECT_TRUE(waiterRan);
  EXPECT_EQ(work.Run([] { return 7; }), 7) << "free turns again";
}

TEST(BoundedWork, WaitingCallersAreServedInTheOrderTheyCame) {
  BoundedWork work({1, 3});
  Holders holders(work);
  ASSERT_TRUE(holders.Hold());
  std::mutex lock;
  std::vector<int> order;
  std::vector<std::thread> waiters;
  for (int n = 0; n < 3; ++n) {
    waiters.emplace_back([&, n] {
      work.Run([&] {
        std::lock_guard hold(lock);
        order.push_back(n);
      });
    });
    ASSERT_TRUE(WaitersCome(work, n + 1));
  }
  holders.Release();
  for (std::thread& waiter : waiters) {
    waiter.join();
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(BoundedWork, AFailedWorkGivesItsTurnBack) {
  BoundedWork work({1, 0});
  EXPECT_THROW(work.Run([]() -> int { throw rtl::Exception("failed"); }), rtl::Exception);
  EXPECT_EQ(work.Run([] { return 1; }), 1);
}

class LimitsForWorkers : public ::testing::TestWithParam<int> {};

TEST_P(LimitsForWorkers, HoldAtMostHalfTheWorkersAndLetOneHash) {
  const int workers = GetParam();
  const WorkLimits limits = PasswordWorkLimitsFor(workers);
  EXPECT_GE(limits.Running, 1);
  EXPECT_GE(limits.Waiting, 0);
  EXPECT_LE(limits.Running + limits.Waiting, std::max(1, workers / 2));
}

INSTANTIATE_TEST_SUITE_P(Workers, LimitsForWorkers, ::testing::Values(1, 2, 3, 4, 8, 15, 64),
                         [](const auto& row) { return std::to_string(row.param); });

// The process's password work down to one turn and no waiting place, held by a caller: every
// hash and verification is refused as busy.
template <class Store>
class BusyPasswords : public StoreTest<Store> {
 protected:
  void Prepare() override {
    this->Rows().AddUser("alice", kGoodPassword);  // hashed before the work is held
    FHash = HashPassword(kGoodPassword);
    PasswordWork().SetLimits({1, 0});
    EXPECT_TRUE(FHolders.Hold());
  }
  ~BusyPasswords() override {
    FHolders.Release();
    PasswordWork().SetLimits(FBefore);
  }

  const WorkLimits FBefore = PasswordWork().GetLimits();
  std::string FHash;
  Holders FHolders{PasswordWork()};
};
TYPED_TEST_SUITE(BusyPasswords, StoreKinds, StoreKindNames);

TYPED_TEST(BusyPasswords, HashingAndVerifyingAreRefusedAsBusy) {
  EXPECT_THROW(HashPassword("other"), EPasswordBusy);
  EXPECT_THROW(VerifyPassword(this->FHash, kGoodPassword), EPasswordBusy);
  EXPECT_THROW(VerifyAgainstNothing(kGoodPassword), EPasswordBusy);
  EXPECT_FALSE(NeedsRehash(this->FHash)) << "it only reads the settings, and needs no turn";
}

TYPED_TEST(BusyPasswords, ASignInIsRefusedAsBusyNotAsAWrongPassword) {
  EXPECT_THROW(this->Manager().Login("alice", kGoodPassword), EPasswordBusy);
  EXPECT_THROW(this->Manager().Login("nobody", kGoodPassword), EPasswordBusy);
  EXPECT_TRUE(this->Manager().GetCurrentUser().empty());
  this->FHolders.Release();
  EXPECT_TRUE(this->Manager().Login("alice", kGoodPassword));
}

}  // namespace
}  // namespace core::testing
