// Password rules: the length counted here, the rest asked of libpwquality with every setting
// given explicitly.
#include "core/PasswordRules.h"

#include <pwquality.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "core/Unicode.h"
#include "platform/rtl/Exceptions.h"

namespace core {
namespace {

// Characters as a person counts them: code points, and any byte that is not UTF-8 as one.
size_t CountCharacters(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    if (!DecodeCodePoint(text, pos)) {
      ++pos;
    }
  }
  return count;
}

struct TSettingsDeleter {
  void operator()(pwquality_settings_t* settings) const { pwquality_free_settings(settings); }
};
using TSettings = std::unique_ptr<pwquality_settings_t, TSettingsDeleter>;

void Set(pwquality_settings_t* settings, int setting, int value) {
  if (pwquality_set_int_value(settings, setting, value) != 0) {
    throw rtl::Exception("The password rules could not be set up");
  }
}

void Set(pwquality_settings_t* settings, int setting, const std::string& value) {
  if (pwquality_set_str_value(settings, setting, value.c_str()) != 0) {
    throw rtl::Exception("The password rules could not be set up");
  }
}

// The library's defaults with every setting it checks by given here: the length is ours, the
// character classes, repeats and sequences are not rules of ours, the system's passwd entries
// play no part, and the words of the full name count like the user name.
TSettings SettingsFor(const std::string& fullName) {
  TSettings settings(pwquality_default_settings());
  if (!settings) {
    throw rtl::Exception("Not enough memory to check the password");
  }
  pwquality_settings_t* s = settings.get();
  Set(s, PWQ_SETTING_MIN_LENGTH, static_cast<int>(TPasswordRules::kLeastMinLength));
  Set(s, PWQ_SETTING_DIFF_OK, 1);
  for (int credit : {PWQ_SETTING_DIG_CREDIT, PWQ_SETTING_UP_CREDIT, PWQ_SETTING_LOW_CREDIT,
                     PWQ_SETTING_OTH_CREDIT}) {
    Set(s, credit, 0);
  }
  for (int check : {PWQ_SETTING_MIN_CLASS, PWQ_SETTING_MAX_REPEAT, PWQ_SETTING_MAX_CLASS_REPEAT,
                    PWQ_SETTING_MAX_SEQUENCE, PWQ_SETTING_GECOS_CHECK, PWQ_SETTING_USER_SUBSTR}) {
    Set(s, check, 0);
  }
  Set(s, PWQ_SETTING_DICT_CHECK, 1);
  Set(s, PWQ_SETTING_USER_CHECK, 1);
  Set(s, PWQ_SETTING_DICT_PATH, std::string(IWSEC_CRACKLIB_DICT));
  Set(s, PWQ_SETTING_BAD_WORDS, fullName);
  return settings;
}

void CheckDictionary() {
  if (!std::filesystem::exists(std::string(IWSEC_CRACKLIB_DICT) + ".pwd")) {
    throw rtl::Exception("The password dictionary " + std::string(IWSEC_CRACKLIB_DICT) +
                         " is missing; install cracklib-runtime");
  }
}

std::optional<std::string> SentenceFor(int result) {
  switch (result) {
    case PWQ_ERROR_CRACKLIB_CHECK:
      return "The password must not be based on a dictionary word or a simple pattern.";
    case PWQ_ERROR_USER_CHECK:
      return "The password must not contain the user name.";
    case PWQ_ERROR_BAD_WORDS:
      return "The password must not contain a word of the full name.";
    case PWQ_ERROR_PALINDROME:
      return "The password must not read the same backwards.";
    case PWQ_ERROR_MEM_ALLOC:
      throw rtl::Exception("Not enough memory to check the password");
    default:
      if (result < 0) {
        return "The password does not keep the password rules.";
      }
      return std::nullopt;  // a score: accepted
  }
}

}  // namespace

void TPasswordRules::SetMinLength(size_t value) {
  if (value != 0 && value < kLeastMinLength) {
    throw rtl::Exception("The minimum password length must be 0 or at least " +
                         std::to_string(kLeastMinLength));
  }
  FMinLength = value;
}

std::optional<std::string> TPasswordRules::Problem(std::string_view password,
                                                   std::string_view userName,
                                                   std::string_view fullName) const {
  if (FMinLength == 0) {
    return std::nullopt;
  }
  if (CountCharacters(password) < FMinLength) {
    return "The password must be at least " + std::to_string(FMinLength) + " characters long.";
  }
  CheckDictionary();
  const TSettings settings = SettingsFor(std::string(fullName));
  const std::string typed(password);
  const std::string user(userName);
  int result = 0;
  {
    // cracklib keeps the dictionary's pages in static buffers: one check at a time.
    static std::mutex dictionary;
    const std::lock_guard<std::mutex> lock(dictionary);
    void* auxiliary = nullptr;
    result = pwquality_check(settings.get(), typed.c_str(), nullptr, user.c_str(), &auxiliary);
    if (result < 0) {
      // Passing a refusal's auxiliary information through the library's own text frees what it
      // may hold; the text itself is not ours to show.
      char unused[PWQ_MAX_ERROR_MESSAGE_LEN];
      pwquality_strerror(unused, sizeof unused, result, auxiliary);
    }
  }
  return SentenceFor(result);
}

}  // namespace core
