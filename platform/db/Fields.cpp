// Field values and their conversions. Every write converts to the field type's canonical form
// before anything is stored, so a failed conversion changes nothing; reads convert from it.
#include "platform/db/Fields.h"

#include <cmath>

#include "platform/db/DataSet.h"

namespace db {
namespace {

using rtl::Variant;

[[noreturn]] void ConversionFailed(const Variant& value, const char* target,
                                   std::string_view fieldName) {
  const std::string field = "field '" + std::string(fieldName) + "'";
  if (value.VarType() == rtl::TVarType::String) {
    throw EDatabaseError("'" + value.AsString() + "' is not a valid " + target + " value for " +
                         field);
  }
  throw EDatabaseError(std::string("Cannot convert ") + rtl::VarTypeName(value.VarType()) + " to " +
                       target + " for " + field);
}

double DayPart(double value) {
  return std::floor(value);
}

// Converts a value that is neither Null nor empty text given to a non-text field.
Variant ConvertPresent(TFieldType type, Variant value) {
  switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftMemo:
      return value.VarType() == rtl::TVarType::String ? std::move(value) : value.AsString();
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
      return value.AsInteger();  // a date raises: it is no count
    case TFieldType::ftBoolean:
      return value.AsBoolean();
    case TFieldType::ftFloat: {
      const double number = value.AsFloat();
      if (!std::isfinite(number)) {
        break;
      }
      return number == 0.0 ? 0.0 : number;  // one zero, so that keys compare
    }
    case TFieldType::ftDate:
      return rtl::TDateTime(DayPart(value.AsDateTime().Value));
    case TFieldType::ftTime: {
      const double stamp = value.AsDateTime().Value;
      return rtl::TDateTime(stamp - DayPart(stamp));
    }
    case TFieldType::ftDateTime:
      return value.AsDateTime();
    case TFieldType::ftUnknown:
      break;
  }
  throw rtl::EVariantError("not convertible");
}

}  // namespace

const char* FieldTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return "String";
    case TFieldType::ftWideString:
      return "WideString";
    case TFieldType::ftInteger:
      return "Integer";
    case TFieldType::ftLargeint:
      return "Largeint";
    case TFieldType::ftBoolean:
      return "Boolean";
    case TFieldType::ftFloat:
      return "Float";
    case TFieldType::ftDate:
      return "Date";
    case TFieldType::ftTime:
      return "Time";
    case TFieldType::ftDateTime:
      return "DateTime";
    case TFieldType::ftMemo:
      return "Memo";
    case TFieldType::ftUnknown:
      break;
  }
  return "Unknown";
}

bool IsTextType(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftWideString ||
         type == TFieldType::ftMemo;
}

Variant ToFieldValue(TFieldType type, Variant value, std::string_view fieldName) {
  if (value.IsNull() || value.IsEmpty()) {
    return Variant::Null();
  }
  if (!IsTextType(type) && value.VarType() == rtl::TVarType::String && value.AsString().empty()) {
    return Variant::Null();
  }
  try {
    return ConvertPresent(type, value);
  } catch (const rtl::Exception&) {
    ConversionFailed(value, FieldTypeName(type), fieldName);
  }
}

std::string FieldValueText(TFieldType type, const Variant& value) {
  if (value.IsNull()) {
    return "";
  }
  switch (type) {
    case TFieldType::ftDate:
      return rtl::DateToISO(value.AsDateTime());
    case TFieldType::ftTime:
      return rtl::TimeToISO(value.AsDateTime());
    case TFieldType::ftDateTime:
      return rtl::DateTimeToISO(value.AsDateTime());
    default:
      return value.AsString();
  }
}

// ---------------------------------------------------------------------------------------------
// Field definitions

const rtl::TClassInfo& TFieldDef::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TFieldDef, rtl::TCollectionItem>("TFieldDef")
          .Property("Name", &TFieldDef::GetName, &TFieldDef::SetName)
          .Property("DataType", &TFieldDef::GetDataType, &TFieldDef::SetDataType)
          .Default(TFieldType::ftUnknown);
  return info;
}

const rtl::TClassInfo& TFieldDefs::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TFieldDefs, rtl::TCollection>("TFieldDefs");
  return info;
}

TFieldDefs::TFieldDefs(TDataSet* owner) : rtl::TCollection(owner, TFieldDef::StaticClassInfo()) {}

TFieldDef* TFieldDefs::Add(const std::string& name, TFieldType type) {
  auto& def = rtl::As<TFieldDef>(*rtl::TCollection::Add());
  def.SetName(name);
  def.SetDataType(type);
  return &def;
}

TFieldDef* TFieldDefs::GetDef(int index) const {
  return &rtl::As<TFieldDef>(*GetItem(index));
}

// ---------------------------------------------------------------------------------------------
// Fields

TField::TField(TDataSet& dataSet, int index, std::string name, TFieldType type)
    : FDataSet(dataSet), FIndex(index), FFieldName(std::move(name)), FDataType(type) {}

const Variant& TField::Value() const {
  return FDataSet.FieldValue(FIndex);
}

template <class R>
R TField::Read(R (Variant::*conversion)() const, const char* target) const {
  const Variant& value = Value();
  if (value.IsNull()) {
    return R{};
  }
  try {
    return (value.*conversion)();
  } catch (const rtl::Exception&) {
    ConversionFailed(value, target, FFieldName);
  }
}

std::string TField::GetAsString() const {
  return FieldValueText(FDataType, Value());
}
int64_t TField::GetAsInteger() const {
  return Read(&Variant::AsInteger, "Integer");
}
bool TField::GetAsBoolean() const {
  return Read(&Variant::AsBoolean, "Boolean");
}
double TField::GetAsFloat() const {
  return Read(&Variant::AsFloat, "Float");
}
rtl::TDateTime TField::GetAsDateTime() const {
  return Read(&Variant::AsDateTime, "DateTime");
}
Variant TField::GetAsVariant() const {
  return Value();
}

Variant TField::GetOldValue() const {
  return FDataSet.StoredFieldValue(FIndex);
}
bool TField::IsNull() const {
  return Value().IsNull();
}

void TField::Assign(Variant value) {
  FDataSet.CheckCanModify();
  FDataSet.StoreFieldValue(FIndex, ToFieldValue(FDataType, std::move(value), FFieldName));
}

void TField::SetAsString(const std::string& value) {
  Assign(value);
}
void TField::SetAsInteger(int64_t value) {
  Assign(value);
}
void TField::SetAsBoolean(bool value) {
  Assign(value);
}
void TField::SetAsFloat(double value) {
  Assign(value);
}
void TField::SetAsDateTime(rtl::TDateTime value) {
  Assign(value);
}
void TField::SetAsVariant(const Variant& value) {
  Assign(value);
}
void TField::Clear() {
  Assign(Variant::Null());
}

}  // namespace db
