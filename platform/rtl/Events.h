// Events: a bound callback, a method together with the object it belongs to. An event is bound
// from code to any method of a TObject-derived class, or by name to a published method (which is
// how stored forms and form resources bind handlers). Unassigned events do nothing when called.
#pragma once
#pragma GCC visibility push(default)

#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

namespace rtl {

template <class... Args>
class TEvent {
 public:
  using Invoker = std::function<void(TObject*, Args...)>;

  TEvent() = default;
  template <class O, class C>
  TEvent(O* object, void (C::*method)(Args...)) {
    Bind(object, method);
  }

  // Binds `method` of `object` (declared in `object`'s class or an ancestor of it).
  template <class O, class C>
  void Bind(O* object, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<TObject, C>, "events bind methods of class-library objects");
    static_assert(std::is_base_of_v<C, O>, "the method must belong to the object's class");
    C* target = object;
    FData = object;
    FMethodName = PublishedNameOf(*object, method);
    FCall = [target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); };
  }

  // Binds the published method `name` of `object`; raises EPropertyError when the object's class
  // publishes no such method or the method takes other parameters than the event.
  void BindByName(TObject* object, std::string_view name) {
    const TMethodInfo* method = object->ClassInfo().FindMethod(name);
    if (method == nullptr) {
      throw EPropertyError("Method '" + std::string(name) + "' not found in " +
                           object->ClassName());
    }
    const Invoker* invoker = std::any_cast<Invoker>(&method->Invoker);
    if (invoker == nullptr) {
      throw EPropertyError("Method '" + method->Name + "' does not match the event's parameters");
    }
    FData = object;
    FMethodName = method->Name;
    FCall = [object, call = *invoker](Args... args) { call(object, std::forward<Args>(args)...); };
  }

  // Design time: names the published method of `object` that the event is to call once the form
  // runs, without binding it (the designer's root does not have the form's methods). Calling the
  // event does nothing; the name is what the streaming writes.
  void NameOnly(TObject* object, std::string name) {
    FData = object;
    FMethodName = std::move(name);
    FCall = nullptr;
  }

  bool Assigned() const { return static_cast<bool>(FCall); }
  void Clear() {
    FData = nullptr;
    FMethodName.clear();
    FCall = nullptr;
  }
  void operator()(Args... args) const {
    if (FCall) {
      FCall(std::forward<Args>(args)...);
    }
  }

  TObject* Data() const { return FData; }
  // The published name of the bound method; empty when unassigned or not published.
  const std::string& MethodName() const { return FMethodName; }

 private:
  template <class C>
  static std::string PublishedNameOf(const TObject& object, void (C::*method)(Args...)) {
    for (const TClassInfo* c = &object.ClassInfo(); c != nullptr; c = c->Parent) {
      for (const TMethodInfo& info : c->Methods) {
        auto* member = std::any_cast<void (C::*)(Args...)>(&info.MemberPointer);
        if (member != nullptr && *member == method) {
          return info.Name;
        }
      }
    }
    return {};
  }

  TObject* FData = nullptr;
  std::string FMethodName;
  std::function<void(Args...)> FCall;
};

using TNotifyEvent = TEvent<TObject*>;

}  // namespace rtl

#pragma GCC visibility pop
