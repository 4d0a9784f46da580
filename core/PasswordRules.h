// The rules a new password keeps before it is stored. First our own: at least a minimum number of
// characters (code points, 12 unless set). Then those of libpwquality with cracklib's dictionary:
// not a dictionary word or a simple pattern, not holding the user name or a word of the full
// name (forwards or backwards), not reading the same backwards. libpwquality is configured here,
// in code, from its defaults: the system's configuration file is never read, so the rules are the
// same on every machine. Each refusal is a sentence of our own that names the rule. A minimum
// length of 0 turns every rule off.
#pragma once
#pragma GCC visibility push(default)

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class TPasswordRules {
 public:
  static constexpr size_t kDefaultMinLength = 12;
  // The shortest minimum the dictionary check works with.
  static constexpr size_t kLeastMinLength = 6;

  size_t GetMinLength() const { return FMinLength; }
  // 0, or kLeastMinLength or more; raises rtl::Exception for anything between.
  void SetMinLength(size_t value);

  // The sentence of the first rule that `password` breaks as the password of the user
  // `userName` with the full name `fullName`; nullopt when it keeps them all. Raises
  // rtl::Exception when the rules cannot be checked (the dictionary is missing, no memory).
  std::optional<std::string> Problem(std::string_view password, std::string_view userName,
                                     std::string_view fullName) const;

 private:
  size_t FMinLength = kDefaultMinLength;
};

}  // namespace core

#pragma GCC visibility pop
