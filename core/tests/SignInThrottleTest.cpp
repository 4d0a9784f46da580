// The sign-in throttle against a hand-driven clock: the lock-outs an attacker could cause before
// (failures from other addresses, attempts refused during a pause counted as failures, one
// address shutting all its users), each replayed with the user getting in; pauses that double
// up to a cap, pairs and addresses slowed apart, the bar of failures for one user, success,
// time forgetting failures and the sweep of old keys.
#include "core/SignInThrottle.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace core {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

class Throttle : public ::testing::Test {
 protected:
  static TSignInThrottleSettings Settings() {
    TSignInThrottleSettings settings;
    settings.PairFreeFailures = 3;
    settings.AddressFreeFailures = 20;
    settings.UserBar = 50;
    settings.FirstPause = seconds{1};
    settings.MaxPause = seconds{60};
    settings.ForgetAfter = minutes{15};
    settings.SweepAbove = 10'000;
    return settings;
  }
  void Advance(milliseconds step) { Now += step; }
  // One attempt with the right or a wrong password; whether it signed in. Counts the attempts
  // the throttle let through to the check.
  bool Try(const std::string& user, const std::string& address, bool right) {
    return Guard.Attempt(user, address, [&] {
      ++Checked;
      return right;
    });
  }
  void Fail(const std::string& user, const std::string& address, int times = 1) {
    for (int i = 0; i < times; ++i) {
      EXPECT_FALSE(Try(user, address, false));
    }
  }

  std::chrono::steady_clock::time_point Now{};
  TSignInThrottle Guard{Settings(), [this] { return Now; }};
  int Checked = 0;
};

// --- The lock-outs that were possible, replayed

TEST_F(Throttle, FailuresFromOtherAddressesNeverShutTheUsersOwnAddress) {
  // Six wrong passwords for alice from six addresses, then one every 20 s for an hour from a
  // seventh.
  for (int i = 1; i <= 6; ++i) {
    Fail("alice", "203.0.113." + std::to_string(i));
  }
  for (int i = 0; i < 180; ++i) {
    Try("alice", "203.0.113.7", false);
    Advance(seconds{20});
  }
  Checked = 0;
  EXPECT_TRUE(Try("alice", "192.0.2.10", true)) << "alice from her own address gets in";
  EXPECT_EQ(Checked, 1);
}

TEST_F(Throttle, AttemptsRefusedDuringAPauseAreNotCountedSoThePauseEnds) {
  Fail("alice", "192.0.2.10", 4);  // the fourth shuts the pair for a second
  Checked = 0;
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(Try("alice", "192.0.2.10", true));
    Advance(milliseconds{9});
  }
  EXPECT_EQ(Checked, 0) << "refused at once, without a check";
  Advance(milliseconds{100});
  EXPECT_TRUE(Try("alice", "192.0.2.10", true)) << "the pause ended after its second";
}

TEST_F(Throttle, FailuresFromOneAddressForManyUsersLeaveItsOtherUsersIn) {
  for (const char* user : {"root", "guest", "test", "admin", "oracle", "pi", "ubnt", "user"}) {
    Fail(user, "198.51.100.1");
  }
  EXPECT_TRUE(Try("bob", "198.51.100.1", true)) << "eight failures shut no one out";
}

TEST_F(Throttle, PastTheUserBarAUsersRightPasswordFromACleanAddressStillGetsIn) {
  // A new address every 20 s for an hour, each with a wrong password for alice.
  for (int i = 0; i < 180; ++i) {
    Fail("alice", "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    Advance(seconds{20});
  }
  EXPECT_TRUE(Try("alice", "192.0.2.10", true));
}

// --- How pairs, addresses and the user bar slow guessing

struct PauseRow {
  const char* Name;
  int Failures;
  milliseconds Pause;
};

class PauseLength : public Throttle, public ::testing::WithParamInterface<PauseRow> {};

TEST_P(PauseLength, DoublesUpToTheCap) {
  // Each failure once the pause before it has ended, so that every one is checked and counted.
  for (int i = 1; i < GetParam().Failures; ++i) {
    Fail("bob", "192.0.2.1");
    Advance(seconds{60});
  }
  Fail("bob", "192.0.2.1");
  Advance(GetParam().Pause - milliseconds{1});
  EXPECT_FALSE(Try("bob", "192.0.2.1", true));
  Advance(milliseconds{1});
  EXPECT_TRUE(Try("bob", "192.0.2.1", true));
}

INSTANTIATE_TEST_SUITE_P(Rows, PauseLength,
                         ::testing::Values(PauseRow{"free", 3, milliseconds{0}},
                                           PauseRow{"fourth", 4, seconds{1}},
                                           PauseRow{"fifth", 5, seconds{2}},
                                           PauseRow{"sixth", 6, seconds{4}},
                                           PauseRow{"capped", 40, seconds{60}}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Throttle, APairShutsOnlyThatUserAtThatAddress) {
  Fail("bob", "192.0.2.1", 4);
  EXPECT_FALSE(Try("BOB", "192.0.2.1", true)) << "user names compare folded";
  EXPECT_TRUE(Try("carol", "192.0.2.1", true));
  EXPECT_TRUE(Try("bob", "192.0.2.2", true));
}

TEST_F(Throttle, AnAddressPastItsFreeFailuresIsSlowedForEveryUser) {
  for (int i = 0; i < 21; ++i) {
    Fail("user" + std::to_string(i), "198.51.100.1");
  }
  Checked = 0;
  EXPECT_FALSE(Try("bob", "198.51.100.1", true));
  EXPECT_EQ(Checked, 0);
  EXPECT_TRUE(Try("bob", "198.51.100.2", true)) << "other addresses are not held up";
  Advance(seconds{1});
  EXPECT_TRUE(Try("bob", "198.51.100.1", true));
}

TEST_F(Throttle, PastTheUserBarEachFailureShutsItsPairForTheLongestPause) {
  for (int i = 0; i < 50; ++i) {
    Fail("alice", "10.0.0." + std::to_string(i));
  }
  Fail("alice", "10.0.1.1");  // the 51st: no free failures any more
  Advance(seconds{59});
  EXPECT_FALSE(Try("alice", "10.0.1.1", true));
  Advance(seconds{1});
  EXPECT_TRUE(Try("alice", "10.0.1.1", true));
  EXPECT_TRUE(Try("carol", "10.0.1.2", true)) << "other users keep their free failures";
  Fail("carol", "10.0.1.2");
  EXPECT_TRUE(Try("carol", "10.0.1.2", true));
}

TEST_F(Throttle, SuccessClearsThePairButNotTheAddress) {
  Fail("bob", "192.0.2.1", 3);
  EXPECT_TRUE(Try("bob", "192.0.2.1", true));
  Fail("bob", "192.0.2.1", 3);
  EXPECT_TRUE(Try("bob", "192.0.2.1", true)) << "the pair's free failures are back";
  for (int i = 0; i < 15; ++i) {
    Fail("user" + std::to_string(i), "192.0.2.1");
  }
  EXPECT_FALSE(Try("carol", "192.0.2.1", true)) << "21 failures from the address in all";
}

TEST_F(Throttle, AnAttemptThatRaisesIsNotCounted) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_THROW(
        Guard.Attempt("bob", "192.0.2.1", []() -> bool { throw std::runtime_error("busy"); }),
        std::runtime_error);
  }
  EXPECT_TRUE(Try("bob", "192.0.2.1", true));
}

TEST_F(Throttle, FailuresLongAgoStartTheCountAfresh) {
  Fail("bob", "192.0.2.1", 5);
  Advance(minutes{15});
  Fail("bob", "192.0.2.1");
  EXPECT_TRUE(Try("bob", "192.0.2.1", true));
}

TEST(SignInThrottle, OldKeysAreSweptWhenThereAreMany) {
  TSignInThrottleSettings settings;
  settings.SweepAbove = 3;
  std::chrono::steady_clock::time_point now{};
  TSignInThrottle guard(settings, [&] { return now; });
  for (const char* address : {"a", "b", "c"}) {
    guard.Attempt("bob", address, [] { return false; });
  }
  EXPECT_EQ(guard.KeyCount(), 7u) << "three pairs, three addresses, one user";
  now += settings.ForgetAfter;
  guard.Attempt("carol", "d", [] { return false; });
  EXPECT_EQ(guard.KeyCount(), 3u);
}

}  // namespace
}  // namespace core
