// Unguessable identifiers for session ids and anti-forgery tokens, from the operating system's
// cryptographic source.
#pragma once

#include <string>
#include <string_view>

namespace web {

// `bytes` random bytes as lower-case hexadecimal (twice as many characters).
std::string RandomHex(size_t bytes);

// Compares two secrets in time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace web
