// Fields of a data set: the data types a column can have, the definitions a data set is built
// from, and TField, the typed view of one column of the data set's current record. A field holds
// its value in the canonical form of its type (text, 64-bit integer, Boolean, double or date-time)
// and converts on every read and write the way a data-set library does; a value that cannot be
// converted raises EDatabaseError naming the field and leaves the value as it was.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace db {

// Every failure of the data layer: a wrong state, an unknown field, a value that does not convert,
// a statement the database refused.
class EDatabaseError : public rtl::Exception {
  using rtl::Exception::Exception;
};

// The data type of a field. String, wide string and memo hold UTF-8 text; integer and large
// integer hold 64 bits (the names tell the column's declared size class, not a limit); date holds
// a day, time a time of day, date-time both.
enum class TFieldType {
  ftUnknown,
  ftString,
  ftWideString,
  ftInteger,
  ftLargeint,
  ftBoolean,
  ftFloat,
  ftDate,
  ftTime,
  ftDateTime,
  ftMemo
};
RTL_ENUM(TFieldType, "ftUnknown", "ftString", "ftWideString", "ftInteger", "ftLargeint",
         "ftBoolean", "ftFloat", "ftDate", "ftTime", "ftDateTime", "ftMemo")

// The type's name as messages show it ("String", "Integer", "Date", ...).
const char* FieldTypeName(TFieldType type);
bool IsTextType(TFieldType type);

// `value` in the canonical form of a field of `type`: Null for Null, unassigned, or empty text
// given to a non-text field; dates without time of day, times without date. Raises EDatabaseError
// naming `fieldName` when the value does not convert (text that is not a number, an ISO date or a
// Boolean; a date given to a number; a float that is not finite).
rtl::Variant ToFieldValue(TFieldType type, rtl::Variant value, std::string_view fieldName);

// The text of a canonical value: "" for Null, "True"/"False", ISO dates and times by type.
std::string FieldValueText(TFieldType type, const rtl::Variant& value);

// One column of a data set's structure, as the host declares it for an in-memory data set and as
// a SQLite table reports it at open.
class TFieldDef : public rtl::TCollectionItem {
  RTL_CLASS(TFieldDef)

 public:
  const std::string& GetName() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  TFieldType GetDataType() const { return FDataType; }
  void SetDataType(TFieldType value) { FDataType = value; }
  std::string GetDisplayName() const override { return FName; }

 private:
  std::string FName;
  TFieldType FDataType = TFieldType::ftUnknown;
};

class TDataSet;

// The column definitions of a data set, in column order.
class TFieldDefs : public rtl::TCollection {
  RTL_CLASS(TFieldDefs)

 public:
  explicit TFieldDefs(TDataSet* owner);

  TFieldDef* Add(const std::string& name, TFieldType type);
  TFieldDef* GetDef(int index) const;
};

// The typed view of one column of its data set's current record. A field belongs to its data set
// and lives as long as the data set keeps the same structure (reopening with the same columns
// keeps the same field objects). Reads give the value of the current record (or of the record
// being edited or inserted); writes need the data set in edit or insert mode.
class TField {
 public:
  TField(TDataSet& dataSet, int index, std::string name, TFieldType type);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& GetFieldName() const { return FFieldName; }
  TFieldType GetDataType() const { return FDataType; }
  TDataSet* GetDataSet() const { return &FDataSet; }
  // Position in the data set's field list, from 0.
  int GetIndex() const { return FIndex; }

  // Reads. A Null value reads as "", 0, false, 0.0 and day zero; raises EDatabaseError on a
  // closed data set or when the value does not convert (a text field holding "abc" read as an
  // integer).
  std::string GetAsString() const;
  int64_t GetAsInteger() const;
  bool GetAsBoolean() const;
  double GetAsFloat() const;
  rtl::TDateTime GetAsDateTime() const;
  rtl::Variant GetAsVariant() const;  // the canonical value; Null when empty
  // The value as stored, before the pending edit; Null while inserting.
  rtl::Variant GetOldValue() const;
  bool IsNull() const;

  // Writes. Raise "Dataset not in edit or insert mode" outside those states, and EDatabaseError
  // naming the field for a value that does not convert; the value is then unchanged.
  void SetAsString(const std::string& value);
  void SetAsInteger(int64_t value);
  void SetAsBoolean(bool value);
  void SetAsFloat(double value);
  void SetAsDateTime(rtl::TDateTime value);
  void SetAsVariant(const rtl::Variant& value);
  void Clear();

 private:
  const rtl::Variant& Value() const;
  template <class R>
  R Read(R (rtl::Variant::*conversion)() const, const char* target) const;
  void Assign(rtl::Variant value);

  TDataSet& FDataSet;
  int FIndex;
  std::string FFieldName;
  TFieldType FDataType;
};

}  // namespace db

#pragma GCC visibility pop
