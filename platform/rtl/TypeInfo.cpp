// Lookups in the type information tables and access to published properties by name.
#include "platform/rtl/TypeInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

template <class List>
auto FindByName(const TClassInfo* info, List TClassInfo::*list, std::string_view name)
    -> decltype(&(info->*list)[0]) {
  for (const TClassInfo* c = info; c != nullptr; c = c->Parent) {
    for (const auto& entry : c->*list) {
      if (SameText(entry.Name, name)) {
        return &entry;
      }
    }
  }
  return nullptr;
}

struct ClassRegistry {
  std::mutex Lock;
  std::map<std::string, const TClassInfo*> ByName;  // upper-case names
};

// Never destroyed, so that a module registering or looking up classes at exit finds it.
ClassRegistry& Registry() {
  static ClassRegistry& registry = *new ClassRegistry;
  return registry;
}

const TPropInfo& RequireProp(const TObject& object, std::string_view name) {
  const TPropInfo* prop = object.ClassInfo().FindProperty(name);
  if (prop == nullptr) {
    throw EPropertyError("Property '" + std::string(name) + "' does not exist in " +
                         object.ClassName());
  }
  return *prop;
}

[[noreturn]] void KindMismatch(const TPropInfo& prop) {
  throw EPropertyError("Property '" + prop.Name + "' is of type " + prop.PropType->GetName());
}

bool IsScalar(const TPropInfo& prop) {
  return prop.PropType->Kind != TTypeKind::Class && prop.PropType->Kind != TTypeKind::Method;
}

}  // namespace

namespace detail {
namespace {

template <class V>
TTypeInfo IntegerTypeNamed(const char* name) {
  TTypeInfo type(name, TTypeKind::Integer);
  type.MinValue = std::numeric_limits<V>::min();
  type.MaxValue = std::numeric_limits<V>::max();
  return type;
}

}  // namespace

const TTypeInfo& StringType() {
  static const TTypeInfo info("string", TTypeKind::String);
  return info;
}

const TTypeInfo& BooleanType() {
  static const TTypeInfo info("Boolean", TTypeKind::Boolean);
  return info;
}

const TTypeInfo& ByteType() {
  static const TTypeInfo info = IntegerTypeNamed<uint8_t>("Byte");
  return info;
}

const TTypeInfo& IntegerType() {
  static const TTypeInfo info = IntegerTypeNamed<int>("Integer");
  return info;
}

const TTypeInfo& Int64Type() {
  static const TTypeInfo info = IntegerTypeNamed<int64_t>("Int64");
  return info;
}

const TTypeInfo& DoubleType() {
  static const TTypeInfo info("Double", TTypeKind::Float);
  return info;
}

const TTypeInfo& DateTimeType() {
  static const TTypeInfo info("TDateTime", TTypeKind::Float);
  return info;
}

const TTypeInfo& MethodType() {
  static const TTypeInfo info("TMethod", TTypeKind::Method);
  return info;
}

}  // namespace detail

const std::string& TTypeInfo::GetName() const {
  return Kind == TTypeKind::Class ? ClassType().Name : FName;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->Parent) {
    if (c == &other) {
      return true;
    }
  }
  return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  return FindByName(this, &TClassInfo::Properties, name);
}
const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  return FindByName(this, &TClassInfo::Methods, name);
}
const TFieldInfo* TClassInfo::FindField(std::string_view name) const {
  return FindByName(this, &TClassInfo::Fields, name);
}

std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c != nullptr; c = c->Parent) {
    chain.push_back(c);
  }
  std::vector<const TPropInfo*> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TPropInfo& prop : (*it)->Properties) {
      result.push_back(&prop);
    }
  }
  return result;
}

std::vector<const TFieldInfo*> TClassInfo::AllFields() const {
  std::vector<const TFieldInfo*> result;
  for (const TClassInfo* c = this; c != nullptr; c = c->Parent) {
    for (const TFieldInfo& field : c->Fields) {
      result.push_back(&field);
    }
  }
  return result;
}

void RegisterClass(const TClassInfo& info) {
  ClassRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  registry.ByName[UpperCase(info.Name)] = &info;
}

const TClassInfo* FindClass(std::string_view name) {
  ClassRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  auto it = registry.ByName.find(UpperCase(name));
  return it == registry.ByName.end() ? nullptr : it->second;
}

TTypeInfo MakeEnumType(std::string name, std::vector<std::string> names) {
  TTypeInfo info(std::move(name), TTypeKind::Enumeration);
  info.EnumNames = std::move(names);
  info.MinValue = 0;
  info.MaxValue = static_cast<int64_t>(info.EnumNames.size()) - 1;
  return info;
}

std::optional<int> EnumOrdinal(const TTypeInfo& type, std::string_view name) {
  for (size_t i = 0; i < type.EnumNames.size(); ++i) {
    if (SameText(type.EnumNames[i], name)) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

namespace detail {

void InvalidPropValue(std::string_view prop, const Variant& value) {
  const std::string text = value.IsNull() || value.IsArray() ? VarTypeName(value.VarType())
                                                             : "'" + value.AsString() + "'";
  throw EConvertError("Invalid value " + text + " for property " + std::string(prop));
}

int64_t OrdinalFromVariant(const TTypeInfo& type, std::string_view prop, const Variant& value) {
  int64_t ordinal = 0;
  if (type.Kind == TTypeKind::Enumeration && value.VarType() == TVarType::String) {
    auto found = EnumOrdinal(type, value.AsString());
    if (!found) {
      InvalidPropValue(prop, value);
    }
    ordinal = *found;
  } else if (value.VarType() == TVarType::Float) {
    InvalidPropValue(prop, value);  // no silent rounding of 1.5 into an ordinal
  } else {
    ordinal = value.AsInteger();
  }
  if (ordinal < type.MinValue || ordinal > type.MaxValue) {
    InvalidPropValue(prop, value);
  }
  return ordinal;
}

}  // namespace detail

bool IsDefaultValue(const TPropInfo& prop, const Variant& value) {
  if (!prop.Default) {
    return false;
  }
  const Variant& d = *prop.Default;
  switch (prop.PropType->Kind) {
    case TTypeKind::String:
      return value.AsString() == d.AsString();
    case TTypeKind::Integer:
    case TTypeKind::Enumeration:
      return value.AsInteger() == d.AsInteger();
    case TTypeKind::Boolean:
      return value.AsBoolean() == d.AsBoolean();
    case TTypeKind::Float:
      return value.AsFloat() == d.AsFloat();
    case TTypeKind::Class:
    case TTypeKind::Method:
      break;
  }
  return false;
}

bool IsPublishedProp(const TObject& object, std::string_view name) {
  return object.ClassInfo().FindProperty(name) != nullptr;
}

Variant GetPropValue(const TObject& object, std::string_view name) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!IsScalar(prop)) {
    KindMismatch(prop);
  }
  return prop.GetValue(object);
}

void SetPropValue(TObject& object, std::string_view name, const Variant& value) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!IsScalar(prop)) {
    KindMismatch(prop);
  }
  if (!prop.SetValue) {
    throw EPropertyError("Property '" + prop.Name + "' is read-only");
  }
  prop.SetValue(object, value);
}

std::string GetEnumProp(const TObject& object, std::string_view name) {
  const TPropInfo& prop = RequireProp(object, name);
  if (prop.PropType->Kind != TTypeKind::Enumeration) {
    KindMismatch(prop);
  }
  return prop.PropType->EnumNames.at(static_cast<size_t>(prop.GetValue(object).AsInteger()));
}

TObject* GetObjectProp(const TObject& object, std::string_view name) {
  const TPropInfo& prop = RequireProp(object, name);
  if (prop.PropType->Kind != TTypeKind::Class) {
    KindMismatch(prop);
  }
  return prop.GetObject(object);
}

void SetObjectProp(TObject& object, std::string_view name, TObject* value) {
  const TPropInfo& prop = RequireProp(object, name);
  if (prop.Role != TClassPropRole::Reference) {
    throw EPropertyError("Property '" + prop.Name + "' is not a component reference");
  }
  prop.SetObject(object, value);
}

TMethodRef GetMethodProp(const TObject& object, std::string_view name) {
  const TPropInfo& prop = RequireProp(object, name);
  if (prop.PropType->Kind != TTypeKind::Method) {
    KindMismatch(prop);
  }
  return prop.GetMethod(object);
}

void SetMethodProp(TObject& object, std::string_view name, const TMethodRef& value) {
  const TPropInfo& prop = RequireProp(object, name);
  if (prop.PropType->Kind != TTypeKind::Method) {
    KindMismatch(prop);
  }
  prop.SetMethod(object, value);
}

}  // namespace rtl
