// Variants: one value of a small set of kinds (unassigned, null, Boolean, integer, float, string,
// date-time, array of variants), converted on request the way a data-set library converts field
// values. A conversion that cannot be made raises EVariantError and changes nothing.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace rtl {

enum class TVarType { Empty, Null, Boolean, Integer, Float, String, Date, Array };

class Variant {
 public:
  struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
  };

  Variant() = default;  // unassigned
  Variant(NullValue) : FValue(NullValue{}) {}
  Variant(bool value) : FValue(value) {}
  Variant(int value) : FValue(static_cast<int64_t>(value)) {}
  Variant(int64_t value) : FValue(value) {}
  Variant(double value) : FValue(value) {}
  Variant(const char* value) : FValue(std::string(value)) {}
  Variant(std::string value) : FValue(std::move(value)) {}
  Variant(TDateTime value) : FValue(value) {}
  Variant(std::vector<Variant> items) : FValue(std::move(items)) {}

  static Variant Null() { return Variant(NullValue{}); }

  TVarType VarType() const { return static_cast<TVarType>(FValue.index()); }
  bool IsEmpty() const { return VarType() == TVarType::Empty; }
  bool IsNull() const { return VarType() == TVarType::Null; }
  bool IsArray() const { return VarType() == TVarType::Array; }

  // Conversions. Empty converts to "" / 0 / false; Null converts to nothing and raises.
  std::string AsString() const;
  int64_t AsInteger() const;
  bool AsBoolean() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;

  // Array access; raises EVariantError when the variant is not an array or the index is outside.
  size_t ArrayLength() const;
  const Variant& operator[](size_t index) const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  [[noreturn]] void ConversionFailed(const char* target) const;

  std::variant<std::monostate, NullValue, bool, int64_t, double, std::string, TDateTime,
               std::vector<Variant>>
      FValue;
};

// The name of a variant kind as messages show it ("Null", "Integer", ...).
const char* VarTypeName(TVarType type);

// An array variant of the given values.
Variant VarArrayOf(std::initializer_list<Variant> items);

// Text of a variant; Null gives the empty string instead of raising.
std::string VarToStr(const Variant& value);

}  // namespace rtl

#pragma GCC visibility pop
