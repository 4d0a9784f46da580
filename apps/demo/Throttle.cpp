// Counting failed sign-ins and shutting keys for a growing time.
#include "apps/demo/Throttle.h"

#include <algorithm>
#include <cctype>

namespace demo {

SignInThrottle::SignInThrottle(ThrottleSettings settings, TClock clock)
    : FSettings(settings), FClock(std::move(clock)) {}

bool SignInThrottle::Allows(const std::vector<std::string>& keys) {
  const TTime now = FClock();
  std::lock_guard<std::mutex> lock(FLock);
  return std::none_of(keys.begin(), keys.end(), [&](const std::string& key) {
    const auto found = FKeys.find(key);
    return found != FKeys.end() && now < found->second.ShutUntil;
  });
}

void SignInThrottle::RecordFailure(const std::vector<std::string>& keys) {
  const TTime now = FClock();
  std::lock_guard<std::mutex> lock(FLock);
  if (FKeys.size() > FSettings.SweepAbove) {
    Sweep(now);
  }
  for (const std::string& key : keys) {
    if (key.empty()) {
      continue;
    }
    Failures& failures = FKeys[key];
    if (failures.Count > 0 && now - failures.Last >= FSettings.ForgetAfter) {
      failures = Failures{};
    }
    ++failures.Count;
    failures.Last = now;
    failures.ShutUntil = now + PauseAfter(failures.Count);
  }
}

void SignInThrottle::RecordSuccess(const std::string& key) {
  std::lock_guard<std::mutex> lock(FLock);
  FKeys.erase(key);
}

size_t SignInThrottle::KeyCount() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FKeys.size();
}

std::chrono::milliseconds SignInThrottle::PauseAfter(int failures) const {
  const int doublings = failures - FSettings.FreeFailures - 1;
  if (doublings < 0) {
    return std::chrono::milliseconds{0};
  }
  std::chrono::milliseconds pause = FSettings.FirstPause;
  for (int i = 0; i < doublings && pause < FSettings.MaxPause; ++i) {
    pause *= 2;
  }
  return std::min(pause, FSettings.MaxPause);
}

void SignInThrottle::Sweep(TTime now) {
  std::erase_if(FKeys, [&](const auto& entry) {
    return now - entry.second.Last >= FSettings.ForgetAfter && now >= entry.second.ShutUntil;
  });
}

std::vector<std::string> ThrottleKeys(const std::string& userName, const std::string& address) {
  std::string user = "user:";
  for (const char c : userName) {
    user += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return {user, address.empty() ? std::string() : "address:" + address};
}

}  // namespace demo
