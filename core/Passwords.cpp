// Argon2id through libsodium's crypto_pwhash_str family with the interactive limits.
#include "core/Passwords.h"

#include <sodium.h>

#include <mutex>

#include "platform/rtl/Exceptions.h"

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

void CheckLength(std::string_view password) {
  if (password.size() > kMaxPasswordBytes) {
    throw rtl::Exception("The password is too long (at most " + std::to_string(kMaxPasswordBytes) +
                         " bytes)");
  }
}

// crypto_pwhash_str_* read a NUL-terminated string.
bool IsTerminatedHash(std::string_view hash) {
  return !hash.empty() && hash.size() < crypto_pwhash_STRBYTES &&
         hash.find('\0') == std::string_view::npos;
}

}  // namespace

std::string HashPassword(std::string_view password) {
  InitSodium();
  CheckLength(password);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw rtl::Exception("Not enough memory to hash the password");
  }
  return out;
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
  InitSodium();
  if (!IsTerminatedHash(hash) || password.size() > kMaxPasswordBytes) {
    return false;
  }
  const std::string terminated(hash);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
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
  static const std::string dummy = HashPassword("not a password of anyone");
  (void)VerifyPassword(dummy, password.substr(0, kMaxPasswordBytes));
}

}  // namespace core
