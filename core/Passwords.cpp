// Argon2id through libsodium's crypto_pwhash_str family with the interactive limits, each call in
// a turn of the process's password work.
#include "core/Passwords.h"

#include <sodium.h>

#include <algorithm>
#include <thread>

namespace core {
namespace {

void InitSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) {
      throw rtl::Exception("The password library could not be initialised");
    }
  });
}

// crypto_pwhash_str_* read a NUL-terminated string.
bool IsTerminatedHash(std::string_view hash) {
  return !hash.empty() && hash.size() < crypto_pwhash_STRBYTES &&
         hash.find('\0') == std::string_view::npos;
}

// The libsodium calls themselves, for a caller that holds a turn.
std::string HashNow(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw rtl::Exception("Not enough memory to hash the password");
  }
  return out;
}

bool VerifyNow(const std::string& terminatedHash, std::string_view password) {
  return crypto_pwhash_str_verify(terminatedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace

void CheckPasswordLength(std::string_view password) {
  if (password.size() > kMaxPasswordBytes) {
    throw EPasswordRefused("The password is too long (at most " +
                           std::to_string(kMaxPasswordBytes) + " bytes)");
  }
}

WorkLimits PasswordWorkLimitsFor(int workers) {
  const int running = std::max(1, workers / 4);
  return {running, std::max(running, workers / 2) - running};
}

BoundedWork::BoundedWork(WorkLimits limits) {
  SetLimits(limits);
}

WorkLimits BoundedWork::GetLimits() {
  std::lock_guard lock(FLock);
  return FLimits;
}

void BoundedWork::SetLimits(WorkLimits limits) {
  std::lock_guard lock(FLock);
  FLimits = {std::max(1, limits.Running), std::max(0, limits.Waiting)};
  FChanged.notify_all();
}

int BoundedWork::GetWaiting() {
  std::lock_guard lock(FLock);
  return FWaiting;
}

void BoundedWork::Take() {
  std::unique_lock lock(FLock);
  if (FWaiting == 0 && FRunning < FLimits.Running) {
    ++FRunning;
    return;
  }
  if (FWaiting >= FLimits.Waiting) {
    throw EPasswordBusy();
  }
  // A ticket, so that turns go to the waiting callers in the order they came.
  const uint64_t ticket = FNextTicket++;
  ++FWaiting;
  FChanged.wait(lock, [&] { return ticket == FServed && FRunning < FLimits.Running; });
  ++FServed;
  --FWaiting;
  ++FRunning;
  FChanged.notify_all();  // the next ticket's turn may be free too
}

void BoundedWork::Give() {
  std::lock_guard lock(FLock);
  --FRunning;
  FChanged.notify_all();
}

BoundedWork& PasswordWork() {
  static BoundedWork work(
      PasswordWorkLimitsFor(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))));
  return work;
}

std::string HashPassword(std::string_view password) {
  InitSodium();
  CheckPasswordLength(password);
  return PasswordWork().Run([&] { return HashNow(password); });
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
  InitSodium();
  if (!IsTerminatedHash(hash) || password.size() > kMaxPasswordBytes) {
    return false;
  }
  const std::string terminated(hash);
  return PasswordWork().Run([&] { return VerifyNow(terminated, password); });
}

bool NeedsRehash(std::string_view hash) {
  InitSodium();
  if (!IsTerminatedHash(hash)) {
    return true;
  }
  const std::string terminated(hash);
  return crypto_pwhash_str_needs_rehash(terminated.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

void VerifyAgainstNothing(std::string_view password) {
  InitSodium();
  PasswordWork().Run([&] {
    // Made in the first such turn, so that it costs no turn of its own.
    static const std::string dummy = HashNow("not a password of anyone");
    return VerifyNow(dummy, password.substr(0, kMaxPasswordBytes));
  });
}

}  // namespace core
