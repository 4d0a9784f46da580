// Slowing down password guessing without locking anyone out. Failures are counted per pair of
// user name and client address, per address, and per user name. A pair or an address that
// failed more than its free attempts is shut for a pause that doubles with each further failure,
// up to a cap; while either is shut, an attempt is refused at once, neither checked nor counted,
// so that waiting out a pause always leads to a checked attempt. A success clears its pair only:
// one known password buys an address no more guesses at other users. Failures for a user from
// other addresses never shut that user's own pair, so the user's right password from an address
// without failures for it is checked however many guesses others sent. Past a high bar of
// failures for one user, from all addresses together, every failure for that user shuts its pair
// for the longest pause at once. No thread sleeps: a shut pair or address is answered at once.
// User names compare under simple case folding, as the store tells users apart. Shared by all
// sessions; thread-safe.
#pragma once
#pragma GCC visibility push(default)

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace core {

struct TSignInThrottleSettings {
  // Failures of one user from one address before its pauses begin.
  int PairFreeFailures = 3;
  // Failures from one address, whatever the user, before the address's pauses begin: higher, for
  // the many users behind one address.
  int AddressFreeFailures = 20;
  // Failures for one user from all addresses past which each failure shuts its pair for MaxPause.
  int UserBar = 50;
  // The first pause; each further failure doubles it.
  std::chrono::milliseconds FirstPause{1'000};
  std::chrono::milliseconds MaxPause{60'000};
  // A key without failures for this long is forgotten.
  std::chrono::milliseconds ForgetAfter{15 * 60'000};
  // Beyond this many keys, forgotten ones are swept out on the next failure.
  size_t SweepAbove = 10'000;
};

class TSignInThrottle {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TSignInThrottle(TSignInThrottleSettings settings = {},
                           TClock clock = std::chrono::steady_clock::now);

  // Runs `signIn`, the host's check of the password (true when it signed the user in), when the
  // throttle lets the attempt of `userName` from `address` be checked now, and counts its outcome.
  // Returns whether the user is signed in; a refused attempt runs nothing, and the host gives it
  // the message of any failure. An attempt that raises (the server too busy to check, say) is not
  // counted. An empty address counts as an address of its own for the pair and has no address
  // key of its own.
  bool Attempt(const std::string& userName, const std::string& address,
               const std::function<bool()>& signIn);

  // Keys being tracked (pairs, addresses and users), for tests and figures.
  size_t KeyCount() const;

 private:
  using TTime = std::chrono::steady_clock::time_point;
  struct TFailures {
    int Count = 0;
    TTime Last;
    TTime ShutUntil;
  };
  using TKeys = std::unordered_map<std::string, TFailures>;

  bool Admits(const std::string& userName, const std::string& address);
  void RecordFailure(const std::string& userName, const std::string& address);
  void RecordSuccess(const std::string& userName, const std::string& address);

  // Counts a failure of `key` at `now` and gives its count.
  TFailures& Count(TKeys& keys, const std::string& key, TTime now);
  std::chrono::milliseconds PauseAfter(int failures, int free) const;
  bool IsShut(const TKeys& keys, const std::string& key, TTime now) const;
  void Sweep(TTime now);

  TSignInThrottleSettings FSettings;
  TClock FClock;
  mutable std::mutex FLock;
  TKeys FPairs;
  TKeys FAddresses;
  TKeys FUsers;
};

}  // namespace core

#pragma GCC visibility pop
