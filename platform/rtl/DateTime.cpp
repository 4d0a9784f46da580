// Civil-calendar arithmetic after Howard Hinnant's days-from-civil algorithm, so that every
// proleptic Gregorian date converts exactly and without the C library's time zone rules.
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

// Days between 1970-01-01 and the class library's day zero, 1899-12-30.
constexpr long kUnixEpochOffset = 25569;
constexpr double kMillisPerDay = 86'400'000.0;

long DaysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

TDateParts CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool ValidDate(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}
bool ValidTime(int h, int n, int s, int ms) {
  return h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

// Milliseconds since day zero, rounded so that a stored time reads back to the same millisecond.
long long TotalMillis(TDateTime value) {
  return std::llround(value.Value * kMillisPerDay);
}

std::tm LocalNow(int* millis) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  *millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// Reads exactly `width` digits at `pos`.
std::optional<int> Digits(std::string_view text, size_t pos, size_t width) {
  if (pos + width > text.size()) {
    return std::nullopt;
  }
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<TDateTime> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  auto y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
  if (!y || !m || !d || !ValidDate(*y, *m, *d)) {
    return std::nullopt;
  }
  return EncodeDate(*y, *m, *d);
}

// The milliseconds of a fraction of a second of one to six digits after its point; databases
// drop its trailing zeros (".12") or keep microseconds (".123456"), which are cut to milliseconds.
std::optional<int> Milliseconds(std::string_view fraction) {
  if (fraction.size() < 2 || fraction.size() > 7 || fraction[0] != '.') {
    return std::nullopt;
  }
  const size_t digits = fraction.size() - 1;
  if (!Digits(fraction, 1, digits)) {
    return std::nullopt;
  }
  int ms = *Digits(fraction, 1, std::min<size_t>(digits, 3));
  for (size_t place = digits; place < 3; ++place) {
    ms *= 10;
  }
  return ms;
}

bool LooksLikeTime(std::string_view text) {
  return text.size() >= 8 && text[2] == ':' && text[5] == ':';
}

std::optional<TDateTime> ParseTime(std::string_view text) {
  if (!LooksLikeTime(text)) {
    return std::nullopt;
  }
  auto h = Digits(text, 0, 2), n = Digits(text, 3, 2), s = Digits(text, 6, 2);
  std::optional<int> ms = 0;
  if (text.size() > 8) {
    ms = Milliseconds(text.substr(8));
  }
  if (!h || !n || !s || !ms || !ValidTime(*h, *n, *s, *ms)) {
    return std::nullopt;
  }
  return EncodeTime(*h, *n, *s, *ms);
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  if (!ValidDate(year, month, day)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return TDateTime(static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      kUnixEpochOffset));
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  if (!ValidTime(hour, minute, second, milliSecond)) {
    throw EConvertError("Invalid argument to time encode");
  }
  const double millis = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + milliSecond;
  return TDateTime(millis / kMillisPerDay);
}

TDateParts DecodeDate(TDateTime value) {
  const long long millis = TotalMillis(value);
  const long long days = millis >= 0 ? millis / 86'400'000 : -((-millis + 86'399'999) / 86'400'000);
  return CivilFromDays(static_cast<long>(days) - kUnixEpochOffset);
}

TTimeParts DecodeTime(TDateTime value) {
  long long millis = TotalMillis(value) % 86'400'000;
  if (millis < 0) {
    millis += 86'400'000;
  }
  const int ms = static_cast<int>(millis % 1000);
  const int totalSeconds = static_cast<int>(millis / 1000);
  return {totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60, ms};
}

TDateTime Date() {
  int millis = 0;
  const std::tm t = LocalNow(&millis);
  return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

TDateTime Time() {
  int millis = 0;
  const std::tm t = LocalNow(&millis);
  return EncodeTime(t.tm_hour, t.tm_min, std::min(t.tm_sec, 59), millis);
}

TDateTime Now() {
  int millis = 0;
  const std::tm t = LocalNow(&millis);
  return TDateTime(EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday).Value +
                   EncodeTime(t.tm_hour, t.tm_min, std::min(t.tm_sec, 59), millis).Value);
}

std::string DateToISO(TDateTime value) {
  const TDateParts d = DecodeDate(value);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
  return buffer;
}

std::string TimeToISO(TDateTime value) {
  const TTimeParts t = DecodeTime(value);
  char buffer[16];
  if (t.MilliSecond != 0) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", t.Hour, t.Minute, t.Second,
                  t.MilliSecond);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  }
  return buffer;
}

std::string DateTimeToISO(TDateTime value) {
  return DateToISO(value) + "T" + TimeToISO(value);
}

std::optional<TDateTime> TryISOToDateTime(std::string_view text) {
  if (LooksLikeTime(text)) {
    return ParseTime(text);
  }
  if (text.size() == 10) {
    return ParseDate(text);
  }
  if (text.size() > 11 && (text[10] == 'T' || text[10] == ' ')) {
    auto date = ParseDate(text.substr(0, 10));
    auto time = ParseTime(text.substr(11));
    if (date && time) {
      return TDateTime(date->Value + time->Value);
    }
  }
  return std::nullopt;
}

}  // namespace rtl
