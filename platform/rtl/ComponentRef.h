// Guarded component references: a non-owning pointer to a component, of this owner or another,
// that reads null by itself once that component is destroyed or leaves its owner, so that a class
// whose references only need clearing writes no Notification of its own.
//
//   class TzylIWSecurityDlg : public rtl::TComponent {
//     rtl::TComponentRef<core::TzylSecurityManager> FSecurityManager{this};
//   };
//
// The holder is the object the reference is a member of: a component, or a sub-object or
// collection item whose owner chain (GetOwner) reaches the component that hears the removal notice;
// that component is looked up when a target is first assigned. Assigning registers it for the
// target's removal notice and drops the registration for the previous target. Registrations are
// counted per component and target, so several references of one holder to one target stay
// guarded when one of them is reassigned. The callback, when given, runs after the removal notice
// has cleared the reference (not on reassignment), for holders that must do more, such as closing
// what depended on the target. A reference must not outlive the component of its holder.
#pragma once
#pragma GCC visibility push(default)

#include <functional>

#include "platform/rtl/Component.h"

namespace rtl {

class TComponentRefBase {
 public:
  TComponentRefBase(const TComponentRefBase&) = delete;
  TComponentRefBase& operator=(const TComponentRefBase&) = delete;

 protected:
  TComponentRefBase(TPersistent* holder, std::function<void()> onCleared)
      : FHolder(holder), FOnCleared(std::move(onCleared)) {}
  ~TComponentRefBase();

  // `typed` is `target` as the derived reference's class, kept so that reading the reference
  // needs no complete class.
  void* Typed() const { return FTyped; }
  // Raises EComponentError when the holder has no owning component to hear the notice.
  void Assign(TComponent* target, void* typed);

 private:
  friend class TComponent;
  TComponent& NoticeComponent();

  TPersistent* FHolder;
  TComponent* FComponent = nullptr;  // the component that hears the notices, once looked up
  TComponent* FTarget = nullptr;
  void* FTyped = nullptr;
  std::function<void()> FOnCleared;
};

template <class T>
class TComponentRef : public TComponentRefBase {
 public:
  explicit TComponentRef(TPersistent* holder, std::function<void()> onCleared = {})
      : TComponentRefBase(holder, std::move(onCleared)) {}

  TComponentRef& operator=(T* target) {
    Assign(target, target);
    return *this;
  }
  // Points at the other reference's target; each reference keeps its own holder.
  TComponentRef& operator=(const TComponentRef& other) { return *this = other.Get(); }

  T* Get() const { return static_cast<T*>(Typed()); }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
};

}  // namespace rtl

#pragma GCC visibility pop
