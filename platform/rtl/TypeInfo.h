// Run-time type information: a small table per class with its name, its parent's table, a
// factory, and its published properties, fields and methods in declaration order. Tables are built
// on first use (function-local statics), so nothing runs when a module is loaded; a class becomes
// creatable by name once it is registered with RegisterClass.
#pragma once
#pragma GCC visibility push(default)

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Variant.h"

namespace rtl {

class TObject;
class TComponent;
class TClassInfo;

enum class TTypeKind { String, Integer, Boolean, Enumeration, Float, Class, Method };

// The type of a published property. Types are compared by identity: one instance per C++ type.
struct TTypeInfo {
  TTypeInfo(std::string name, TTypeKind kind) : FName(std::move(name)), Kind(kind) {}

  // Class types take their name from the class's table, which may still be under construction
  // when a property of the class refers to the class itself.
  const std::string& GetName() const;

  std::string FName;
  TTypeKind Kind;
  std::vector<std::string> EnumNames;          // Enumeration: names by ordinal
  int64_t MinValue = 0, MaxValue = 0;          // Integer: accepted range
  const TClassInfo& (*ClassType)() = nullptr;  // Class: the class's table
};

// An event value as the type information sees it: the object whose published method is bound,
// and that method's name (empty when bound to a method that is not published).
struct TMethodRef {
  TObject* Data = nullptr;
  std::string MethodName;
};

enum class TClassPropRole { None, Reference, SubObject };

struct TPropInfo {
  std::string Name;
  const TTypeInfo* PropType = nullptr;
  std::optional<Variant> Default;  // not written by the streaming when the value equals it
  bool Stored = true;              // false: never written
  TClassPropRole Role = TClassPropRole::None;

  // Scalar kinds (string, integer, Boolean, enumeration as ordinal, float).
  std::function<Variant(const TObject&)> GetValue;
  std::function<void(TObject&, const Variant&)> SetValue;  // empty for read-only properties
  // Class kinds: a reference to a component, or an owned sub-object (collection, string list).
  std::function<TObject*(const TObject&)> GetObject;
  std::function<void(TObject&, TObject*)> SetObject;  // references only
  // Events.
  std::function<TMethodRef(const TObject&)> GetMethod;
  std::function<void(TObject&, const TMethodRef&)> SetMethod;

  bool IsWritable() const { return SetValue || SetObject || SetMethod; }
};

// A published method: bindable to an event of a matching signature by name.
struct TMethodInfo {
  std::string Name;
  std::any MemberPointer;  // the method's pointer-to-member, to recognise it when bound from code
  std::any Invoker;        // std::function<void(TObject*, Args...)>
};

// A published component field: set by name when a component of that name is read into the owner,
// and cleared by the owner's removal notice.
struct TFieldInfo {
  std::string Name;
  const TClassInfo& (*ClassType)() = nullptr;
  std::function<TComponent*(const TObject&)> Get;
  std::function<void(TObject&, TComponent*)> Set;  // raises EInvalidCast for a wrong class
};

class TClassInfo {
 public:
  std::string Name;
  const TClassInfo* Parent = nullptr;
  std::function<TComponent*(TComponent* owner)> NewComponent;  // components: created with owner
  std::function<std::unique_ptr<TObject>()> NewObject;  // other default-constructible classes
  std::vector<TPropInfo> Properties;                    // own properties, in declaration order
  std::vector<TFieldInfo> Fields;
  std::vector<TMethodInfo> Methods;

  bool InheritsFrom(const TClassInfo& other) const;
  // Lookups walk the ancestors; names compare without regard to ASCII case.
  const TPropInfo* FindProperty(std::string_view name) const;
  const TMethodInfo* FindMethod(std::string_view name) const;
  const TFieldInfo* FindField(std::string_view name) const;
  // Every published property, the ancestors' first, each class's in declaration order.
  std::vector<const TPropInfo*> AllProperties() const;
  std::vector<const TFieldInfo*> AllFields() const;
};

// The process-wide list of classes creatable by name (streaming). Thread-safe.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);

// Access by name. Unknown names raise EPropertyError; a value that cannot be converted raises
// EConvertError and leaves the property unchanged.
bool IsPublishedProp(const TObject& object, std::string_view name);
Variant GetPropValue(const TObject& object, std::string_view name);
void SetPropValue(TObject& object, std::string_view name, const Variant& value);
std::string GetEnumProp(const TObject& object, std::string_view name);
TObject* GetObjectProp(const TObject& object, std::string_view name);
void SetObjectProp(TObject& object, std::string_view name, TObject* value);
TMethodRef GetMethodProp(const TObject& object, std::string_view name);
void SetMethodProp(TObject& object, std::string_view name, const TMethodRef& value);

// Whether `value` equals the property's declared default, compared as the property's kind.
bool IsDefaultValue(const TPropInfo& prop, const Variant& value);

// The ordinal of an enumeration name (case-insensitive), or nullopt.
std::optional<int> EnumOrdinal(const TTypeInfo& type, std::string_view name);

}  // namespace rtl

#pragma GCC visibility pop
