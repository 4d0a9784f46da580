// Password hashing for the security store: Argon2id strings from libsodium, so that the users
// table never holds a password in the clear, and a constant-time verification against them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// Longest password accepted, in bytes; longer ones are refused before any hashing work.
inline constexpr size_t kMaxPasswordBytes = 1024;

// An Argon2id string for `password` with a fresh salt. Raises rtl::Exception for a password over
// kMaxPasswordBytes or when the hashing cannot get its memory.
std::string HashPassword(std::string_view password);

// Whether `password` matches `hash`; false for anything that is not a valid hash string.
bool VerifyPassword(std::string_view hash, std::string_view password);

// Whether `hash` was made with weaker settings than HashPassword uses now.
bool NeedsRehash(std::string_view hash);

// Spends the time of one verification without a stored hash, so that an unknown user takes as
// long to refuse as a wrong password.
void VerifyAgainstNothing(std::string_view password);

}  // namespace core
