// Random identifiers through libsodium.
#include "platform/web/Random.h"

#include <sodium.h>

#include <vector>

#include "platform/web/WebError.h"

namespace web {

std::string RandomHex(size_t bytes) {
  // sodium_init is idempotent and thread-safe; it opens the system's random source once.
  if (sodium_init() < 0) {
    throw EWebError("The cryptographic random source is not available");
  }
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), buffer.data(), buffer.size());
  hex.pop_back();
  return hex;
}

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace web
