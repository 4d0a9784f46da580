// Collections and their items.
#include "platform/rtl/Collections.h"

#include "platform/rtl/ClassBuilder.h"

namespace rtl {

const TClassInfo& TCollectionItem::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TCollectionItem, TPersistent>("TCollectionItem");
  return info;
}

int TCollectionItem::GetIndex() const {
  if (FCollection == nullptr) {
    return -1;
  }
  const auto& items = FCollection->FItems;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == this) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TCollectionItem::SetIndex(int value) {
  const int current = GetIndex();
  if (current < 0 || value == current) {
    return;
  }
  FCollection->CheckIndex(value);
  auto& items = FCollection->FItems;
  auto item = std::move(items[static_cast<size_t>(current)]);
  items.erase(items.begin() + current);
  items.insert(items.begin() + value, std::move(item));
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

const TClassInfo& TCollection::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TCollection, TPersistent>("TCollection");
  return info;
}

TCollection::TCollection(TPersistent* owner, const TClassInfo& itemClass)
    : FOwner(owner), FItemClass(&itemClass) {
  if (!itemClass.InheritsFrom(TCollectionItem::StaticClassInfo()) || !itemClass.NewObject) {
    throw EConvertError(itemClass.Name + " is not a collection item class");
  }
}

TCollection::~TCollection() = default;

void TCollection::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

TCollectionItem* TCollection::GetItem(int index) const {
  CheckIndex(index);
  return FItems[static_cast<size_t>(index)].get();
}

std::unique_ptr<TCollectionItem> TCollection::NewItem() {
  std::unique_ptr<TObject> object = FItemClass->NewObject();
  std::unique_ptr<TCollectionItem> item(static_cast<TCollectionItem*>(object.release()));
  item->FCollection = this;
  item->FID = FNextID++;
  return item;
}

TCollectionItem* TCollection::Add() {
  return FItems.emplace_back(NewItem()).get();
}

TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > GetCount()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FItems.insert(FItems.begin() + index, NewItem())->get();
}

void TCollection::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

void TCollection::Clear() {
  FItems.clear();
}

void TCollection::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TCollection*>(source);
  if (other == nullptr || other->FItemClass != FItemClass) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) {
    return;
  }
  Clear();
  for (const auto& item : other->FItems) {
    Add()->Assign(item.get());
  }
}

}  // namespace rtl
