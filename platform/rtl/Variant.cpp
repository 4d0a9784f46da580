// Variant conversions. Text is parsed strictly: the whole text must be the number, the Boolean
// or the ISO date, so that "12abc" is an error rather than 12.
#include "platform/rtl/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

std::optional<int64_t> ParseInteger(const std::string& text) {
  int64_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') {
    ++begin;
  }
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseFloat(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string FormatFloat(double value) {
  // Shortest text that reads back to the same double.
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ptr);
}

}  // namespace

const char* VarTypeName(TVarType type) {
  switch (type) {
    case TVarType::Empty:
      return "Empty";
    case TVarType::Null:
      return "Null";
    case TVarType::Boolean:
      return "Boolean";
    case TVarType::Integer:
      return "Integer";
    case TVarType::Float:
      return "Double";
    case TVarType::String:
      return "String";
    case TVarType::Date:
      return "Date";
    case TVarType::Array:
      return "Array";
  }
  return "Unknown";
}

void Variant::ConversionFailed(const char* target) const {
  throw EVariantError(std::string("Could not convert variant of type (") + VarTypeName(VarType()) +
                      ") into type (" + target + ")");
}

std::string Variant::AsString() const {
  switch (VarType()) {
    case TVarType::Empty:
      return "";
    case TVarType::Boolean:
      return std::get<bool>(FValue) ? "True" : "False";
    case TVarType::Integer:
      return std::to_string(std::get<int64_t>(FValue));
    case TVarType::Float:
      return FormatFloat(std::get<double>(FValue));
    case TVarType::String:
      return std::get<std::string>(FValue);
    case TVarType::Date: {
      const TDateTime value = std::get<TDateTime>(FValue);
      if (value.Value == std::floor(value.Value)) {
        return DateToISO(value);
      }
      return value.Value < 1.0 && value.Value >= 0.0 ? TimeToISO(value) : DateTimeToISO(value);
    }
    case TVarType::Null:
    case TVarType::Array:
      break;
  }
  ConversionFailed("String");
}

int64_t Variant::AsInteger() const {
  switch (VarType()) {
    case TVarType::Empty:
      return 0;
    case TVarType::Boolean:
      return std::get<bool>(FValue) ? 1 : 0;
    case TVarType::Integer:
      return std::get<int64_t>(FValue);
    case TVarType::Float: {
      const double value = std::round(std::get<double>(FValue));
      if (value >= -9.2e18 && value <= 9.2e18) {
        return static_cast<int64_t>(value);
      }
      break;
    }
    case TVarType::String:
      if (auto value = ParseInteger(std::get<std::string>(FValue))) {
        return *value;
      }
      break;
    case TVarType::Date:
    case TVarType::Null:
    case TVarType::Array:
      break;
  }
  ConversionFailed("Integer");
}

bool Variant::AsBoolean() const {
  switch (VarType()) {
    case TVarType::Empty:
      return false;
    case TVarType::Boolean:
      return std::get<bool>(FValue);
    case TVarType::Integer:
      return std::get<int64_t>(FValue) != 0;
    case TVarType::Float:
      return std::get<double>(FValue) != 0.0;
    case TVarType::String: {
      const std::string& text = std::get<std::string>(FValue);
      if (SameText(text, "True")) {
        return true;
      }
      if (SameText(text, "False")) {
        return false;
      }
      if (auto value = ParseInteger(text)) {
        return *value != 0;
      }
      break;
    }
    case TVarType::Date:
    case TVarType::Null:
    case TVarType::Array:
      break;
  }
  ConversionFailed("Boolean");
}

double Variant::AsFloat() const {
  switch (VarType()) {
    case TVarType::Empty:
      return 0.0;
    case TVarType::Boolean:
      return std::get<bool>(FValue) ? 1.0 : 0.0;
    case TVarType::Integer:
      return static_cast<double>(std::get<int64_t>(FValue));
    case TVarType::Float:
      return std::get<double>(FValue);
    case TVarType::Date:
      return std::get<TDateTime>(FValue).Value;
    case TVarType::String:
      if (auto value = ParseFloat(std::get<std::string>(FValue))) {
        return *value;
      }
      break;
    case TVarType::Null:
    case TVarType::Array:
      break;
  }
  ConversionFailed("Double");
}

TDateTime Variant::AsDateTime() const {
  switch (VarType()) {
    case TVarType::Empty:
      return TDateTime();
    case TVarType::Date:
      return std::get<TDateTime>(FValue);
    case TVarType::Integer:
      return TDateTime(static_cast<double>(std::get<int64_t>(FValue)));
    case TVarType::Float:
      return TDateTime(std::get<double>(FValue));
    case TVarType::String:
      if (auto value = TryISOToDateTime(std::get<std::string>(FValue))) {
        return *value;
      }
      break;
    case TVarType::Boolean:
    case TVarType::Null:
    case TVarType::Array:
      break;
  }
  ConversionFailed("Date");
}

size_t Variant::ArrayLength() const {
  if (!IsArray()) {
    throw EVariantError("Variant is not an array");
  }
  return std::get<std::vector<Variant>>(FValue).size();
}

const Variant& Variant::operator[](size_t index) const {
  if (index >= ArrayLength()) {
    throw EVariantError("Variant array index out of bounds");
  }
  return std::get<std::vector<Variant>>(FValue)[index];
}

Variant VarArrayOf(std::initializer_list<Variant> items) {
  return Variant(std::vector<Variant>(items));
}

std::string VarToStr(const Variant& value) {
  return value.IsNull() ? "" : value.AsString();
}

}  // namespace rtl
