// Random identifiers through libsodium.
#include "platform/web/Random.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/web/WebError.h"

namespace web {

namespace {

std::vector<unsigned char> RandomBytes(size_t bytes) {
  // sodium_init is idempotent and thread-safe; it opens the system's random source once.
  if (sodium_init() < 0) {
    throw EWebError("The cryptographic random source is not available");
  }
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  return buffer;
}

void AppendHex(std::string& out, const std::vector<unsigned char>& bytes) {
  const size_t at = out.size();
  out.resize(at + bytes.size() * 2 + 1);
  sodium_bin2hex(out.data() + at, bytes.size() * 2 + 1, bytes.data(), bytes.size());
  out.pop_back();
}

// The bytes of a hexadecimal text of exactly `bytes` bytes; nullopt for anything else.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex, size_t bytes) {
  std::vector<unsigned char> out(bytes);
  size_t length = 0;
  const char* end = nullptr;
  if (hex.size() != bytes * 2 ||
      sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
      length != bytes) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::string RandomHex(size_t bytes) {
  std::string hex;
  AppendHex(hex, RandomBytes(bytes));
  return hex;
}

std::string MaskSecret(std::string_view secretHex) {
  const size_t bytes = secretHex.size() / 2;
  std::vector<unsigned char> secret = FromHex(secretHex, bytes).value();
  const std::vector<unsigned char> mask = RandomBytes(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    secret[i] ^= mask[i];
  }
  std::string masked;
  AppendHex(masked, mask);
  AppendHex(masked, secret);
  return masked;
}

bool IsMaskOf(std::string_view masked, std::string_view secretHex) {
  const size_t bytes = secretHex.size() / 2;
  const auto mask = FromHex(masked.substr(0, bytes * 2), bytes);
  auto unmasked = FromHex(masked.substr(std::min(masked.size(), bytes * 2)), bytes);
  const auto secret = FromHex(secretHex, bytes);
  if (!mask || !unmasked || !secret) {
    return false;
  }
  for (size_t i = 0; i < bytes; ++i) {
    (*unmasked)[i] ^= (*mask)[i];
  }
  return sodium_memcmp(unmasked->data(), secret->data(), bytes) == 0;
}

}  // namespace web
