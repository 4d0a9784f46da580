// Collections: an owned, ordered list of items of one item class, each knowing its collection and
// its index. A collection is published as a sub-object of its owner and streamed with its items.
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

class TCollection;

class TCollectionItem : public TPersistent {
  RTL_CLASS(TCollectionItem)

 public:
  TCollectionItem() = default;

  TCollection* GetCollection() const { return FCollection; }
  int GetIndex() const;
  // Moves the item to another position of its collection.
  void SetIndex(int value);
  // A number unique within the collection, never reused.
  int GetID() const { return FID; }
  // The text a collection editor shows for the item; the base gives the class name.
  virtual std::string GetDisplayName() const { return ClassName(); }
  TPersistent* GetOwner() const override;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  RTL_CLASS(TCollection)

 public:
  // `itemClass` must describe a default-constructible TCollectionItem class.
  TCollection(TPersistent* owner, const TClassInfo& itemClass);
  ~TCollection() override;

  const TClassInfo& GetItemClass() const { return *FItemClass; }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* GetItem(int index) const;

  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();

  TPersistent* GetOwner() const override { return FOwner; }
  // Copies the items of another collection of the same item class, item by item.
  void Assign(const TPersistent* source) override;

 private:
  friend class TCollectionItem;
  void CheckIndex(int index) const;
  std::unique_ptr<TCollectionItem> NewItem();

  TPersistent* FOwner;
  const TClassInfo* FItemClass;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int FNextID = 0;
};

}  // namespace rtl

#pragma GCC visibility pop
