// Slowing down password guessing at the sign-in page. Failures are counted per key (a user name,
// a client address); after a few free attempts each further failure shuts the key for a time that
// doubles, up to a cap. While a key is shut, sign-in attempts for it are refused at once, with the
// same message as a wrong password, so no thread sleeps and other sessions are not held up. A
// success clears the key. Shared by all sessions; thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace demo {

struct ThrottleSettings {
  // Failures in a row allowed before the first pause.
  int FreeFailures = 3;
  // The first pause; each further failure doubles it.
  std::chrono::milliseconds FirstPause{1'000};
  std::chrono::milliseconds MaxPause{60'000};
  // A key without failures for this long is forgotten.
  std::chrono::milliseconds ForgetAfter{15 * 60'000};
  // Beyond this many keys, forgotten ones are swept out on the next failure.
  size_t SweepAbove = 10'000;
};

class SignInThrottle {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  explicit SignInThrottle(ThrottleSettings settings = {},
                          TClock clock = std::chrono::steady_clock::now);

  // Whether an attempt may be checked now: none of `keys` is shut. Empty keys are ignored.
  bool Allows(const std::vector<std::string>& keys);
  // Counts a failed attempt against each of `keys`.
  void RecordFailure(const std::vector<std::string>& keys);
  // A successful sign-in: forgets the failures of `key`.
  void RecordSuccess(const std::string& key);
  // Keys being tracked, for tests and figures.
  size_t KeyCount() const;

 private:
  using TTime = std::chrono::steady_clock::time_point;
  struct Failures {
    int Count = 0;
    TTime Last;
    TTime ShutUntil;
  };

  std::chrono::milliseconds PauseAfter(int failures) const;
  void Sweep(TTime now);

  ThrottleSettings FSettings;
  TClock FClock;
  mutable std::mutex FLock;
  std::unordered_map<std::string, Failures> FKeys;
};

// The throttle keys of an attempt: the user name (compared without regard to case, as a person
// would guess) and the client address; an empty address gives no key.
std::vector<std::string> ThrottleKeys(const std::string& userName, const std::string& address);

}  // namespace demo
