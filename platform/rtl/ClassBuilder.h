// Building a class's type information table by hand. A class with RTL_CLASS(TFoo) defines, in its
// source file:
//
//   const rtl::TClassInfo& TFoo::StaticClassInfo() {
//     static const rtl::TClassInfo info = rtl::TClassBuilder<TFoo, TComponent>("TFoo")
//         .Property("Caption", &TFoo::FCaption)               // string: written when not empty
//         .Property("Visible", &TFoo::FVisible).Default(true)  // not written when true
//         .Property("Count", &TFoo::GetCount, &TFoo::SetCount)
//         .Reference("DataSource", &TFoo::FDataSource)         // a TComponentRef<TDataSource>
//         .SubObject("Items", &TFoo::GetItems)
//         .Event("OnClick", &TFoo::FOnClick)
//         .Method("btOKClick", &TFoo::btOKClick)
//         .Field("btOK", &TFoo::btOK);
//     return info;
//   }
//
// Ordinal properties without Default() are always written; strings default to empty.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <type_traits>

#include "platform/rtl/Component.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

namespace rtl {

TTypeInfo MakeEnumType(std::string name, std::vector<std::string> names);

// Declares the names of an enumeration, by ordinal, in the enumeration's own namespace.
#define RTL_ENUM(E, ...)                                                         \
  inline const ::rtl::TTypeInfo& EnumTypeInfo(E) {                               \
    static const ::rtl::TTypeInfo info = ::rtl::MakeEnumType(#E, {__VA_ARGS__}); \
    return info;                                                                 \
  }

namespace detail {

template <class V>
struct IsEvent : std::false_type {};
template <class... Args>
struct IsEvent<TEvent<Args...>> : std::true_type {};

// The built-in types' information, one instance each in the class library: property editors
// match on its identity, whichever module declared the property.
const TTypeInfo& StringType();
const TTypeInfo& BooleanType();
const TTypeInfo& ByteType();
const TTypeInfo& IntegerType();
const TTypeInfo& Int64Type();
const TTypeInfo& DoubleType();
const TTypeInfo& DateTimeType();
const TTypeInfo& MethodType();

template <class V>
const TTypeInfo& TypeInfoOf() {
  if constexpr (std::is_same_v<V, std::string>) {
    return StringType();
  } else if constexpr (std::is_same_v<V, bool>) {
    return BooleanType();
  } else if constexpr (std::is_same_v<V, uint8_t>) {
    return ByteType();
  } else if constexpr (std::is_same_v<V, int>) {
    return IntegerType();
  } else if constexpr (std::is_same_v<V, int64_t>) {
    return Int64Type();
  } else if constexpr (std::is_same_v<V, double>) {
    return DoubleType();
  } else if constexpr (std::is_same_v<V, TDateTime>) {
    return DateTimeType();
  } else if constexpr (std::is_enum_v<V>) {
    return EnumTypeInfo(V{});
  } else if constexpr (IsEvent<V>::value) {
    return MethodType();
  } else {
    static_assert(std::is_pointer_v<V>, "unsupported published property type");
    using C = std::remove_cv_t<std::remove_pointer_t<V>>;
    static const TTypeInfo info = [] {
      TTypeInfo type("", TTypeKind::Class);
      type.ClassType = &C::StaticClassInfo;
      return type;
    }();
    return info;
  }
}

template <class V>
Variant ToVariant(const V& value) {
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, double> ||
                std::is_same_v<V, std::string> || std::is_same_v<V, TDateTime>) {
    return Variant(value);
  } else {
    return Variant(static_cast<int64_t>(value));
  }
}

[[noreturn]] void InvalidPropValue(std::string_view prop, const Variant& value);
int64_t OrdinalFromVariant(const TTypeInfo& type, std::string_view prop, const Variant& value);

template <class V>
V FromVariant(const TTypeInfo& type, std::string_view prop, const Variant& value) {
  try {
    if constexpr (std::is_same_v<V, std::string>) {
      return value.AsString();
    } else if constexpr (std::is_same_v<V, bool>) {
      return value.AsBoolean();
    } else if constexpr (std::is_same_v<V, double>) {
      return value.AsFloat();
    } else if constexpr (std::is_same_v<V, TDateTime>) {
      return value.AsDateTime();
    } else {
      return static_cast<V>(OrdinalFromVariant(type, prop, value));
    }
  } catch (const EVariantError&) {
    InvalidPropValue(prop, value);
  }
}

// Whether `object` is a component being designed, whose events only name their methods.
inline bool IsDesigned(const TObject& object) {
  const auto* component = dynamic_cast<const TComponent*>(&object);
  return component != nullptr && component->HasState(csDesigning);
}

template <class C>
C* CheckedCast(TObject* object, std::string_view prop) {
  if (object == nullptr) {
    return nullptr;
  }
  if (auto* typed = dynamic_cast<C*>(object)) {
    return typed;
  }
  throw EConvertError("Cannot assign a " + object->ClassName() + " to property " +
                      std::string(prop) + " of type " + C::StaticClassInfo().Name);
}

}  // namespace detail

// The type information of a published property type (the one instance per C++ type), as design
// tools match properties by their type: TypeInfoOf<std::string>(), TypeInfoOf<TFoo*>().
template <class V>
const TTypeInfo& TypeInfoOf() {
  return detail::TypeInfoOf<V>();
}

template <class T, class Base = TObject>
class TClassBuilder {
 public:
  explicit TClassBuilder(std::string name) {
    FInfo.Name = std::move(name);
    if constexpr (!std::is_same_v<T, Base>) {
      FInfo.Parent = &Base::StaticClassInfo();
    }
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*> &&
                  !std::is_abstract_v<T>) {
      FInfo.NewComponent = [](TComponent* owner) -> TComponent* { return new T(owner); };
    } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      FInfo.NewObject = []() -> std::unique_ptr<TObject> { return std::make_unique<T>(); };
    }
  }

  // A scalar property or event read and written directly through a field.
  template <class V>
  requires(!std::is_function_v<V>) TClassBuilder& Property(std::string name, V T::*field) {
    if constexpr (detail::IsEvent<V>::value) {
      return Event(std::move(name), field);
    } else {
      return Property(
          std::move(name), [field](const T& o) -> const V& { return o.*field; },
          [field](T& o, const V& v) { o.*field = v; });
    }
  }

  // A scalar property through a getter and a setter (nullptr for a read-only property). Getter and
  // setter are member functions or callables taking the object.
  template <class G, class S>
  TClassBuilder& Property(std::string name, G getter, S setter) {
    using V = std::decay_t<std::invoke_result_t<G, const T&>>;
    TPropInfo& prop = Add(std::move(name), detail::TypeInfoOf<V>());
    if constexpr (std::is_same_v<V, std::string>) {
      prop.Default = Variant(std::string());
    }
    prop.GetValue = [getter](const TObject& o) {
      return detail::ToVariant<V>(std::invoke(getter, static_cast<const T&>(o)));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      const TTypeInfo* type = prop.PropType;
      prop.SetValue = [setter, type, n = prop.Name](TObject& o, const Variant& v) {
        std::invoke(setter, static_cast<T&>(o), detail::FromVariant<V>(*type, n, v));
      };
    }
    return *this;
  }

  // A reference to another component, not owned; written by name. Read and written directly
  // through a guarded reference, or through a getter and a setter.
  template <class C>
  TClassBuilder& Reference(std::string name, TComponentRef<C> T::*field) {
    return Reference(
        std::move(name), [field](const T& o) { return (o.*field).Get(); },
        [field](T& o, C* v) { o.*field = v; });
  }
  template <class G, class S>
  TClassBuilder& Reference(std::string name, G getter, S setter) {
    using P = std::decay_t<std::invoke_result_t<G, const T&>>;
    using C = std::remove_cv_t<std::remove_pointer_t<P>>;
    TPropInfo& prop = Add(std::move(name), detail::TypeInfoOf<C*>());
    prop.Role = TClassPropRole::Reference;
    prop.GetObject = [getter](const TObject& o) -> TObject* {
      return std::invoke(getter, static_cast<const T&>(o));
    };
    prop.SetObject = [setter, n = prop.Name](TObject& o, TObject* v) {
      std::invoke(setter, static_cast<T&>(o), detail::CheckedCast<C>(v, n));
    };
    return *this;
  }

  // An object owned by this one (a nested bindary, a collection, a string list); its own
  // published properties are streamed nested under the property's name.
  template <class G>
  TClassBuilder& SubObject(std::string name, G getter) {
    using P = std::decay_t<std::invoke_result_t<G, const T&>>;
    using C = std::remove_cv_t<std::remove_pointer_t<P>>;
    TPropInfo& prop = Add(std::move(name), detail::TypeInfoOf<C*>());
    prop.Role = TClassPropRole::SubObject;
    prop.GetObject = [getter](const TObject& o) -> TObject* {
      return const_cast<C*>(std::invoke(getter, static_cast<const T&>(o)));
    };
    return *this;
  }

  template <class... Args>
  TClassBuilder& Event(std::string name, TEvent<Args...> T::*field) {
    TPropInfo& prop = Add(std::move(name), detail::TypeInfoOf<TEvent<Args...>>());
    prop.GetMethod = [field](const TObject& o) {
      const auto& event = static_cast<const T&>(o).*field;
      return TMethodRef{event.Data(), event.MethodName()};
    };
    prop.SetMethod = [field](TObject& o, const TMethodRef& ref) {
      auto& event = static_cast<T&>(o).*field;
      if (ref.Data == nullptr) {
        event.Clear();
      } else if (detail::IsDesigned(*ref.Data)) {
        event.NameOnly(ref.Data, ref.MethodName);
      } else {
        event.BindByName(ref.Data, ref.MethodName);
      }
    };
    return *this;
  }

  template <class C, class... Args>
  TClassBuilder& Method(std::string name, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<C, T>);
    std::function<void(TObject*, Args...)> invoker = [method](TObject* o, Args... args) {
      (static_cast<C*>(static_cast<T*>(o))->*method)(std::forward<Args>(args)...);
    };
    FInfo.Methods.push_back({std::move(name), method, std::move(invoker)});
    return *this;
  }

  template <class C>
  TClassBuilder& Field(std::string name, C* T::*field) {
    TFieldInfo info;
    info.Name = std::move(name);
    info.ClassType = &C::StaticClassInfo;
    info.Get = [field](const TObject& o) -> TComponent* { return static_cast<const T&>(o).*field; };
    info.Set = [field](TObject& o, TComponent* v) {
      C* typed = dynamic_cast<C*>(v);
      if (v != nullptr && typed == nullptr) {
        throw EInvalidCast();
      }
      static_cast<T&>(o).*field = typed;
    };
    FInfo.Fields.push_back(std::move(info));
    return *this;
  }

  // Modifiers of the property declared last.
  template <class V>
  TClassBuilder& Default(V value) {
    if constexpr (std::is_convertible_v<V, std::string>) {
      FInfo.Properties.back().Default = Variant(std::string(value));
    } else {
      FInfo.Properties.back().Default = detail::ToVariant<V>(value);
    }
    return *this;
  }
  TClassBuilder& NoDefault() {
    FInfo.Properties.back().Default.reset();
    return *this;
  }
  TClassBuilder& NotStored() {
    FInfo.Properties.back().Stored = false;
    return *this;
  }

  // Hands the finished table over; the builder is a temporary of the table's definition.
  operator TClassInfo() { return std::move(FInfo); }

 private:
  TPropInfo& Add(std::string name, const TTypeInfo& type) {
    TPropInfo& prop = FInfo.Properties.emplace_back();
    prop.Name = std::move(name);
    prop.PropType = &type;
    return prop;
  }

  TClassInfo FInfo;
};

}  // namespace rtl

#pragma GCC visibility pop
