// Unguessable identifiers for session ids and anti-forgery tokens, from the operating system's
// cryptographic source, and the masking of a token for each answer.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <string_view>

namespace web {

// `bytes` random bytes as lower-case hexadecimal (twice as many characters).
std::string RandomHex(size_t bytes);

// A hexadecimal secret as a page carries it: a fresh random mask and the secret XOR the mask,
// both in hexadecimal. The text differs in every answer, so that a compressed answer that also
// holds text a person typed cannot be probed for the secret by its length.
std::string MaskSecret(std::string_view secretHex);
// Whether `masked` is some MaskSecret of `secretHex`, in time that depends only on the lengths.
bool IsMaskOf(std::string_view masked, std::string_view secretHex);

}  // namespace web

#pragma GCC visibility pop
