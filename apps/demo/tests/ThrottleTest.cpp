// The sign-in throttle against a hand-driven clock: free attempts, doubling pauses with a cap,
// keys independent of each other, success and time forgetting failures, the sweep of old keys.
#include <gtest/gtest.h>

#include "apps/demo/Throttle.h"

namespace demo {
namespace {

using std::chrono::milliseconds;

class Throttle : public ::testing::Test {
 protected:
  ThrottleSettings Settings() const {
    ThrottleSettings settings;
    settings.FreeFailures = 2;
    settings.FirstPause = milliseconds{1'000};
    settings.MaxPause = milliseconds{8'000};
    settings.ForgetAfter = milliseconds{60'000};
    settings.SweepAbove = 3;
    return settings;
  }
  void Advance(milliseconds step) { Now += step; }
  void Fail(const std::string& key, int times) {
    for (int i = 0; i < times; ++i) {
      Guard.RecordFailure({key});
    }
  }

  std::chrono::steady_clock::time_point Now{};
  SignInThrottle Guard{Settings(), [this] { return Now; }};
};

TEST_F(Throttle, FreeFailuresThenAPauseThatEnds) {
  Fail("user:bob", 2);
  EXPECT_TRUE(Guard.Allows({"user:bob"}));
  Fail("user:bob", 1);
  EXPECT_FALSE(Guard.Allows({"user:bob"}));
  Advance(milliseconds{999});
  EXPECT_FALSE(Guard.Allows({"user:bob"}));
  Advance(milliseconds{1});
  EXPECT_TRUE(Guard.Allows({"user:bob"}));
}

struct PauseRow {
  const char* Name;
  int Failures;
  milliseconds Pause;
};

class PauseLength : public Throttle, public ::testing::WithParamInterface<PauseRow> {};

TEST_P(PauseLength, DoublesUpToTheCap) {
  Fail("k", GetParam().Failures);
  Advance(GetParam().Pause - milliseconds{1});
  EXPECT_FALSE(Guard.Allows({"k"}));
  Advance(milliseconds{1});
  EXPECT_TRUE(Guard.Allows({"k"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, PauseLength,
                         ::testing::Values(PauseRow{"third", 3, milliseconds{1'000}},
                                           PauseRow{"fourth", 4, milliseconds{2'000}},
                                           PauseRow{"fifth", 5, milliseconds{4'000}},
                                           PauseRow{"sixth", 6, milliseconds{8'000}},
                                           PauseRow{"capped", 40, milliseconds{8'000}}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Throttle, AnyShutKeyRefusesAndOthersAreUntouched) {
  Fail("address:10.0.0.1", 3);
  EXPECT_FALSE(Guard.Allows({"user:alice", "address:10.0.0.1"}));
  EXPECT_TRUE(Guard.Allows({"user:alice", "address:10.0.0.2"}));
  EXPECT_TRUE(Guard.Allows({"user:alice", ""}));
}

TEST_F(Throttle, SuccessForgetsTheKey) {
  Fail("user:bob", 3);
  Guard.RecordSuccess("user:bob");
  EXPECT_TRUE(Guard.Allows({"user:bob"}));
  Fail("user:bob", 2);
  EXPECT_TRUE(Guard.Allows({"user:bob"}));  // the free attempts are back
}

TEST_F(Throttle, FailuresLongAgoStartTheCountAfresh) {
  Fail("user:bob", 5);
  Advance(milliseconds{60'000});
  Fail("user:bob", 1);
  EXPECT_TRUE(Guard.Allows({"user:bob"}));
}

TEST_F(Throttle, OldKeysAreSweptWhenThereAreMany) {
  for (const char* key : {"a", "b", "c", "d"}) {
    Fail(key, 1);
  }
  EXPECT_EQ(Guard.KeyCount(), 4u);
  Advance(milliseconds{60'000});
  Fail("e", 1);
  EXPECT_EQ(Guard.KeyCount(), 1u);
}

TEST(ThrottleKeys, UserNamesIgnoreCaseAndAnEmptyAddressGivesNoKey) {
  EXPECT_EQ(ThrottleKeys("Bob", "10.0.0.1"),
            (std::vector<std::string>{"user:bob", "address:10.0.0.1"}));
  EXPECT_EQ(ThrottleKeys("BOB", "")[0], ThrottleKeys("bob", "")[0]);
  EXPECT_EQ(ThrottleKeys("bob", "")[1], "");
}

}  // namespace
}  // namespace demo
