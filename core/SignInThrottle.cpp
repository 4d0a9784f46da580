// Counting failed sign-ins per pair, address and user, and shutting pairs and addresses.
#include "core/SignInThrottle.h"

#include <algorithm>

#include "core/Unicode.h"

namespace core {
namespace {

std::string PairKey(const std::string& userName, const std::string& address) {
  // An address holds no NUL, so the last one parts the user name from the address.
  return FoldCase(userName) + '\0' + address;
}

}  // namespace

TSignInThrottle::TSignInThrottle(TSignInThrottleSettings settings, TClock clock)
    : FSettings(settings), FClock(std::move(clock)) {}

bool TSignInThrottle::Attempt(const std::string& userName, const std::string& address,
                              const std::function<bool()>& signIn) {
  if (!Admits(userName, address)) {
    return false;
  }
  if (!signIn()) {
    RecordFailure(userName, address);
    return false;
  }
  RecordSuccess(userName, address);
  return true;
}

bool TSignInThrottle::Admits(const std::string& userName, const std::string& address) {
  const TTime now = FClock();
  const std::lock_guard<std::mutex> lock(FLock);
  return !IsShut(FPairs, PairKey(userName, address), now) &&
         (address.empty() || !IsShut(FAddresses, address, now));
}

void TSignInThrottle::RecordFailure(const std::string& userName, const std::string& address) {
  const TTime now = FClock();
  const std::lock_guard<std::mutex> lock(FLock);
  if (FPairs.size() + FAddresses.size() + FUsers.size() > FSettings.SweepAbove) {
    Sweep(now);
  }
  const bool pastTheUserBar = Count(FUsers, FoldCase(userName), now).Count > FSettings.UserBar;
  TFailures& pair = Count(FPairs, PairKey(userName, address), now);
  pair.ShutUntil = now + (pastTheUserBar ? FSettings.MaxPause
                                         : PauseAfter(pair.Count, FSettings.PairFreeFailures));
  if (!address.empty()) {
    TFailures& from = Count(FAddresses, address, now);
    from.ShutUntil = now + PauseAfter(from.Count, FSettings.AddressFreeFailures);
  }
}

void TSignInThrottle::RecordSuccess(const std::string& userName, const std::string& address) {
  const std::lock_guard<std::mutex> lock(FLock);
  FPairs.erase(PairKey(userName, address));
}

size_t TSignInThrottle::KeyCount() const {
  const std::lock_guard<std::mutex> lock(FLock);
  return FPairs.size() + FAddresses.size() + FUsers.size();
}

TSignInThrottle::TFailures& TSignInThrottle::Count(TKeys& keys, const std::string& key, TTime now) {
  TFailures& failures = keys[key];
  if (failures.Count > 0 && now - failures.Last >= FSettings.ForgetAfter) {
    failures = TFailures{};
  }
  ++failures.Count;
  failures.Last = now;
  return failures;
}

std::chrono::milliseconds TSignInThrottle::PauseAfter(int failures, int free) const {
  const int doublings = failures - free - 1;
  if (doublings < 0) {
    return std::chrono::milliseconds{0};
  }
  std::chrono::milliseconds pause = FSettings.FirstPause;
  for (int i = 0; i < doublings && pause < FSettings.MaxPause; ++i) {
    pause *= 2;
  }
  return std::min(pause, FSettings.MaxPause);
}

bool TSignInThrottle::IsShut(const TKeys& keys, const std::string& key, TTime now) const {
  const auto found = keys.find(key);
  return found != keys.end() && now < found->second.ShutUntil;
}

void TSignInThrottle::Sweep(TTime now) {
  for (TKeys* keys : {&FPairs, &FAddresses, &FUsers}) {
    std::erase_if(*keys, [&](const auto& entry) {
      return now - entry.second.Last >= FSettings.ForgetAfter && now >= entry.second.ShutUntil;
    });
  }
}

}  // namespace core
