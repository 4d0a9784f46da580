// Password hashing for the security store: Argon2id strings from libsodium, so that the users
// table never holds a password in the clear, and a constant-time verification against them.
//
// Hashing is slow on purpose: a tenth of a second of one core and 64 MiB for each hash and each
// verification. So the process does only a few at once. Every hash and verification takes a turn
// of the process's BoundedWork (PasswordWork), waiting for one while all are taken; a caller that
// finds every waiting place taken too is refused at once with EPasswordBusy rather than queued.
// However many users sign in at once, password work holds at most Running + Waiting threads of a
// server, and the rest stay free for everyone else's requests.
#pragma once
#pragma GCC visibility push(default)

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace core {

// Longest password accepted, in bytes; longer ones are refused before any hashing work.
inline constexpr size_t kMaxPasswordBytes = 1024;

// A new password refused for what it is: too long, or breaking a password rule. The message
// names the reason; a page shows it beside the password boxes, as the person's own mistake.
class EPasswordRefused : public rtl::Exception {
 public:
  using Exception::Exception;
};

// Raises EPasswordRefused for a password over kMaxPasswordBytes.
void CheckPasswordLength(std::string_view password);

// What a caller refused for want of a turn is told.
inline constexpr std::string_view kPasswordsBusy =
    "The server is busy checking other passwords; please try again in a moment.";

// Every turn and every waiting place was taken; nothing was hashed or verified.
class EPasswordBusy : public rtl::Exception {
 public:
  EPasswordBusy() : Exception(std::string(kPasswordsBusy)) {}
};

struct WorkLimits {
  int Running = 1;  // at once; at least 1
  int Waiting = 0;  // callers that may wait for a turn
};

// For a server with `workers` threads for its handlers: a quarter of them may hash, and callers
// may wait up to half of them in all, so that password work never holds more than half.
WorkLimits PasswordWorkLimitsFor(int workers);

// Turns for password work: at most Running at once, and at most Waiting callers waiting for one,
// served in the order they came.
class BoundedWork {
 public:
  explicit BoundedWork(WorkLimits limits);
  BoundedWork(const BoundedWork&) = delete;
  BoundedWork& operator=(const BoundedWork&) = delete;

  WorkLimits GetLimits();
  // For the callers that come from now on.
  void SetLimits(WorkLimits limits);
  // How many callers wait for a turn now.
  int GetWaiting();

  // Runs `work` in a turn, on the calling thread, and returns what it returns. Raises
  // EPasswordBusy at once when every turn is taken and Waiting callers already wait.
  template <class Work>
  auto Run(Work&& work) {
    Take();
    const Turn turn{*this};
    return work();
  }

 private:
  struct Turn {
    BoundedWork& Owner;
    ~Turn() { Owner.Give(); }
  };
  void Take();
  void Give();

  std::mutex FLock;
  std::condition_variable FChanged;
  WorkLimits FLimits;
  int FRunning = 0;
  int FWaiting = 0;
  uint64_t FNextTicket = 0;  // of the next caller to wait
  uint64_t FServed = 0;      // tickets that have had their turn
};

// The process's password work. Its limits are those for one worker per core (a server's default)
// until a host that runs another number of workers sets PasswordWorkLimitsFor(them).
BoundedWork& PasswordWork();

// An Argon2id string for `password` with a fresh salt. Raises rtl::Exception for a password over
// kMaxPasswordBytes or when the hashing cannot get its memory, EPasswordBusy without a turn.
std::string HashPassword(std::string_view password);

// Whether `password` matches `hash`; false for anything that is not a valid hash string. Raises
// EPasswordBusy without a turn.
bool VerifyPassword(std::string_view hash, std::string_view password);

// Whether `hash` was made with weaker settings than HashPassword uses now (quick: it only reads
// the settings).
bool NeedsRehash(std::string_view hash);

// Spends the time of one verification without a stored hash, so that an unknown user takes as
// long to refuse as a wrong password. Raises EPasswordBusy without a turn.
void VerifyAgainstNothing(std::string_view password);

}  // namespace core

#pragma GCC visibility pop
