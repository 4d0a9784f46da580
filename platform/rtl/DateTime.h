// Dates and times as the class library counts them: a TDateTime is a number of days since
// 1899-12-30, the fraction being the time of day. Conversions to and from ISO-8601 text are what
// the data layer stores.
#pragma once
#pragma GCC visibility push(default)

#include <optional>
#include <string>
#include <string_view>

namespace rtl {

struct TDateTime {
  double Value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double value) : Value(value) {}
  friend constexpr bool operator==(TDateTime, TDateTime) = default;
  friend constexpr auto operator<=>(TDateTime, TDateTime) = default;
};

struct TDateParts {
  int Year = 1899, Month = 12, Day = 30;
};
struct TTimeParts {
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// Raises EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);

// Today without time of day, the time of day without date, and both, in local time.
TDateTime Date();
TDateTime Time();
TDateTime Now();

// "YYYY-MM-DD", "HH:MM:SS" (with ".mmm" when there are milliseconds) and "YYYY-MM-DDTHH:MM:SS".
std::string DateToISO(TDateTime value);
std::string TimeToISO(TDateTime value);
std::string DateTimeToISO(TDateTime value);

// Accepts a date, a time, or a date and time separated by 'T' or a blank; nullopt when the text
// is not one of these or names a date or time that does not exist.
std::optional<TDateTime> TryISOToDateTime(std::string_view text);

}  // namespace rtl

#pragma GCC visibility pop
