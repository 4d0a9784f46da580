// Components: objects with an owner, a name and published properties. An owner deletes the
// components it owns; every other reference between components is cleared by the removal notice
// (Notification with opRemove): a guarded reference (ComponentRef.h) clears itself, anything else
// in an override. Components of other owners register with FreeNotification to receive that
// notice too, so no reference outlives what it points to.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

enum class TOperation { opInsert, opRemove };

class TComponentRefBase;

enum TComponentStateFlag : uint8_t {
  csLoading = 1 << 0,
  csReading = 1 << 1,
  csDesigning = 1 << 2,
  csDestroying = 1 << 3,
};

class TComponent : public TPersistent {
  RTL_CLASS(TComponent)

 public:
  // A component created with an owner is inserted into it and deleted by it.
  explicit TComponent(TComponent* owner);
  // Sends the removal notice to every component registered for it, deletes the owned
  // components, then leaves the owner.
  ~TComponent() override;

  TComponent* GetOwner() const override { return FOwner; }

  const std::string& GetName() const { return FName; }
  // Raises EComponentError for a name that is not an identifier or that another component of the
  // same owner already has (compared without regard to case); the name is then unchanged.
  void SetName(const std::string& value);
  int GetTag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  int GetComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* GetComponent(int index) const;
  // The owned component of that name (without regard to case), or null.
  TComponent* FindComponent(std::string_view name) const;

  // Takes ownership of `component`, which must have no owner; returns it.
  TComponent* InsertComponent(std::unique_ptr<TComponent> component);
  // Gives up ownership of `component` and hands it to the caller.
  [[nodiscard]] std::unique_ptr<TComponent> RemoveComponent(TComponent* component);

  // Asks for the removal notice of `component`, a component of another owner that this one refers
  // to; either side's destruction ends the registration. Registrations are counted: each
  // FreeNotification is ended by one RemoveFreeNotification (of either side), and the removal
  // notice ends them all.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  uint8_t GetComponentState() const { return FComponentState; }
  bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }
  // The designer marks a component and its owned components as being designed.
  void SetDesigning(bool value);

  // Called once by the reader after the whole tree it belongs to has been read; clears the
  // loading state. Overrides call the base first.
  virtual void Loaded();

  // The component this one is nested in when streamed (a control's container); null when it
  // stands directly under its root. The reader calls SetParentComponent while reading.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* /*parent*/) {}
  // Calls `proc` for each component streamed nested in this one; for the root, its owned
  // components that have no parent component.
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const;

  // Called when a component that this one owns or observes is inserted or removed. The base
  // clears published fields and guarded references that point to a removed component (running
  // the references' callbacks) and passes the notice on to the owned components.
  virtual void Notification(TComponent* component, TOperation operation);

  // Reader support: marks this component as being loaded.
  void BeginLoading() { FComponentState |= csLoading | csReading; }
  void EndReading() { FComponentState &= static_cast<uint8_t>(~csReading); }

 private:
  friend class TComponentRefBase;
  // A registration for removal notices, held by both sides with the same count.
  struct TFreeLink {
    TComponent* Component;
    int Count;
  };

  void Insert(TComponent* component);
  void ValidateRename(const TComponent* component, const std::string& newName) const;
  void ClearPublishedFields(const TComponent* component);
  void ClearReferences(const TComponent* component);
  TFreeLink* FindLink(const TComponent* component);
  // Ends every registration between this component and `component`.
  void ForgetFreeNotification(TComponent* component);

  TComponent* FOwner = nullptr;
  std::string FName;
  int FTag = 0;
  uint8_t FComponentState = 0;
  std::vector<TComponent*> FComponents;         // owned
  std::vector<TFreeLink> FFreeNotifies;         // not owned, registered both ways
  std::vector<TComponentRefBase*> FReferences;  // guarded references held by this component
};

}  // namespace rtl

#pragma GCC visibility pop
