// The component tree: ownership, names and removal notices.
#include "platform/rtl/Component.h"

#include <algorithm>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

template <class P>
void Erase(std::vector<P*>& list, const P* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class Link>
void EraseLink(std::vector<Link>& links, const TComponent* component) {
  std::erase_if(links, [component](const Link& link) { return link.Component == component; });
}

}  // namespace

const TClassInfo& TComponent::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TComponent, TPersistent>("TComponent")
                                     .Property("Name", &TComponent::GetName, &TComponent::SetName)
                                     .NotStored()  // the writer puts names on the object line
                                     .Property("Tag", &TComponent::FTag)
                                     .Default(0);
  return info;
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) {
    owner->Insert(this);
  }
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  // Removal notices first, while the owned components still exist to hear them.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back().Component;
    FFreeNotifies.pop_back();
    EraseLink(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  while (!FComponents.empty()) {
    delete FComponents.back();  // its destructor removes it from FComponents
  }
  if (FOwner != nullptr) {
    auto self = FOwner->RemoveComponent(this);
    (void)self.release();  // being destroyed already
  }
}

void TComponent::SetName(const std::string& value) {
  if (value == FName) {
    return;
  }
  if (!value.empty() && !IsValidIdent(value)) {
    throw EComponentError("\"" + value + "\" is not a valid component name");
  }
  if (FOwner != nullptr) {
    FOwner->ValidateRename(this, value);
  }
  FName = value;
}

void TComponent::ValidateRename(const TComponent* component, const std::string& newName) const {
  if (newName.empty()) {
    return;
  }
  if (TComponent* existing = FindComponent(newName); existing != nullptr && existing != component) {
    throw EComponentError("A component named " + newName + " already exists");
  }
}

TComponent* TComponent::GetComponent(int index) const {
  if (index < 0 || index >= GetComponentCount()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FComponents[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) {
    return nullptr;
  }
  for (TComponent* component : FComponents) {
    if (SameText(component->FName, name)) {
      return component;
    }
  }
  return nullptr;
}

TComponent* TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  if (component->FOwner != nullptr) {
    throw EComponentError("Component " + component->FName + " already has an owner");
  }
  ValidateRename(component.get(), component->FName);
  TComponent* raw = component.release();
  Insert(raw);
  return raw;
}

void TComponent::Insert(TComponent* component) {
  FComponents.push_back(component);
  component->FOwner = this;
  Notification(component, TOperation::opInsert);
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->FOwner != this) {
    throw EComponentError("Component is not owned by " + FName);
  }
  Notification(component, TOperation::opRemove);
  Erase(FComponents, component);
  component->FOwner = nullptr;
  return std::unique_ptr<TComponent>(component);
}

TComponent::TFreeLink* TComponent::FindLink(const TComponent* component) {
  auto found =
      std::find_if(FFreeNotifies.begin(), FFreeNotifies.end(),
                   [component](const TFreeLink& link) { return link.Component == component; });
  return found != FFreeNotifies.end() ? &*found : nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) {
    return;
  }
  if (TFreeLink* link = FindLink(component)) {
    ++link->Count;
    ++component->FindLink(this)->Count;
    return;
  }
  FFreeNotifies.push_back({component, 1});
  component->FFreeNotifies.push_back({this, 1});
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr || component == this) {
    return;
  }
  TFreeLink* link = FindLink(component);
  if (link == nullptr) {
    return;
  }
  if (--link->Count == 0) {
    ForgetFreeNotification(component);
  } else {
    --component->FindLink(this)->Count;
  }
}

void TComponent::ForgetFreeNotification(TComponent* component) {
  EraseLink(FFreeNotifies, component);
  EraseLink(component->FFreeNotifies, this);
}

void TComponent::SetDesigning(bool value) {
  if (value) {
    FComponentState |= csDesigning;
  } else {
    FComponentState &= static_cast<uint8_t>(~csDesigning);
  }
  for (TComponent* component : FComponents) {
    component->SetDesigning(value);
  }
}

void TComponent::Loaded() {
  FComponentState &= static_cast<uint8_t>(~csLoading);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
  if (root != this) {
    return;
  }
  for (TComponent* component : FComponents) {
    if (component->GetParentComponent() == nullptr) {
      proc(component);
    }
  }
}

void TComponent::ClearPublishedFields(const TComponent* component) {
  for (const TFieldInfo* field : ClassInfo().AllFields()) {
    if (field->Get(*this) == component) {
      field->Set(*this, nullptr);
    }
  }
}

void TComponent::ClearReferences(const TComponent* component) {
  std::vector<TComponentRefBase*> cleared;
  for (TComponentRefBase* reference : FReferences) {
    if (reference->FTarget == component) {
      reference->FTarget = nullptr;
      reference->FTyped = nullptr;
      cleared.push_back(reference);
    }
  }
  // Every reference reads null before any callback runs; a callback may destroy references
  // cleared with its own.
  for (TComponentRefBase* reference : cleared) {
    if (std::find(FReferences.begin(), FReferences.end(), reference) != FReferences.end() &&
        reference->FOnCleared) {
      reference->FOnCleared();
    }
  }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component != nullptr) {
    ForgetFreeNotification(component);
    // While this component is being destroyed its fields are gone with its derived part (and its
    // guarded references have left FReferences with it).
    if (!HasState(csDestroying)) {
      ClearPublishedFields(component);
    }
    ClearReferences(component);
  }
  // Walk by index from the end: a notice may destroy or remove components of this owner.
  for (size_t i = FComponents.size(); i-- > 0;) {
    if (i < FComponents.size()) {
      FComponents[i]->Notification(component, operation);
    }
  }
}

// --- TComponentRefBase

TComponentRefBase::~TComponentRefBase() {
  if (FComponent == nullptr) {
    return;
  }
  FComponent->RemoveFreeNotification(FTarget);
  Erase(FComponent->FReferences, static_cast<const TComponentRefBase*>(this));
}

TComponent& TComponentRefBase::NoticeComponent() {
  if (FComponent != nullptr) {
    return *FComponent;
  }
  for (TPersistent* object = FHolder; object != nullptr && FComponent == nullptr;
       object = object->GetOwner()) {
    FComponent = dynamic_cast<TComponent*>(object);
  }
  if (FComponent == nullptr) {
    throw EComponentError("A " + FHolder->ClassName() +
                          " that is not owned by a component cannot refer to components");
  }
  FComponent->FReferences.push_back(this);
  return *FComponent;
}

void TComponentRefBase::Assign(TComponent* target, void* typed) {
  if (target == FTarget) {
    return;
  }
  TComponent& component = NoticeComponent();
  component.FreeNotification(target);
  component.RemoveFreeNotification(FTarget);
  FTarget = target;
  FTyped = typed;
}

}  // namespace rtl
