// The component tree: ownership, names and removal notices.
#include "platform/rtl/Component.h"

#include <algorithm>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

void Erase(std::vector<TComponent*>& list, const TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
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
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    Erase(other->FFreeNotifies, this);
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

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) {
    return;
  }
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    component->FFreeNotifies.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) {
    return;
  }
  Erase(FFreeNotifies, component);
  Erase(component->FFreeNotifies, this);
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

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component != nullptr) {
    RemoveFreeNotification(component);
    // While this component is being destroyed its fields are gone with its derived part.
    if (!HasState(csDestroying)) {
      ClearPublishedFields(component);
    }
  }
  // Walk by index from the end: a notice may destroy or remove components of this owner.
  for (size_t i = FComponents.size(); i-- > 0;) {
    if (i < FComponents.size()) {
      FComponents[i]->Notification(component, operation);
    }
  }
}

}  // namespace rtl
