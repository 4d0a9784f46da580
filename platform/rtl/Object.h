// The roots of the class hierarchy. Every class with type information declares RTL_CLASS(TName)
// in its body and defines TName::StaticClassInfo() with a TClassBuilder (ClassBuilder.h).
// TPersistent adds assignment between compatible objects and the owner query the streaming and
// the designer use to name nested objects.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/TypeInfo.h"

// Declares the class's type information table and its virtual accessor.
#define RTL_CLASS(T)                                    \
 public:                                                \
  static const ::rtl::TClassInfo& StaticClassInfo();    \
  const ::rtl::TClassInfo& ClassInfo() const override { \
    return T::StaticClassInfo();                        \
  }                                                     \
                                                        \
 private:

namespace rtl {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }

  const std::string& ClassName() const { return ClassInfo().Name; }
  bool InheritsFrom(const TClassInfo& info) const { return ClassInfo().InheritsFrom(info); }
};

// The checked cast of the class library: raises EInvalidCast when `object` is not a T.
template <class T>
T& As(TObject& object);

class TPersistent : public TObject {
  RTL_CLASS(TPersistent)

 public:
  // Copies `source` into this object; raises EConvertError "Cannot assign a TX to a TY" when the
  // two classes do not know each other (source may be null: "Cannot assign a nil to a TY").
  virtual void Assign(const TPersistent* source);
  // The object that owns this one for naming and streaming (a collection for its items, the
  // owning component for a sub-object); null when there is none.
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  // Lets `source` copy itself into `dest` when `dest`'s Assign does not know its class.
  virtual void AssignTo(TPersistent& dest) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

}  // namespace rtl

#include "platform/rtl/Exceptions.h"

namespace rtl {
template <class T>
T& As(TObject& object) {
  if (auto* typed = dynamic_cast<T*>(&object)) {
    return *typed;
  }
  throw EInvalidCast();
}
}  // namespace rtl

#pragma GCC visibility pop
