// Ownership, names and removal notices of components.
#include <gtest/gtest.h>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/tests/SampleClasses.h"

namespace rtl::samples {
namespace {

// Records the notices it receives.
class TObserver : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<std::pair<TComponent*, TOperation>> Notices;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    Notices.emplace_back(component, operation);
  }
};

TEST(Ownership, OwnerDestroysWhatItOwns) {
  const int before = TSample::LiveCount();
  {
    TSample owner(nullptr);
    auto* child = new TSample(&owner);
    new TSample(child);  // grandchild
    EXPECT_EQ(owner.GetComponentCount(), 1);
    EXPECT_EQ(child->GetOwner(), &owner);
    EXPECT_EQ(TSample::LiveCount(), before + 3);
  }
  EXPECT_EQ(TSample::LiveCount(), before);
}

TEST(Ownership, InsertAndRemoveHandOwnershipOver) {
  TSample owner(nullptr);
  auto loose = std::make_unique<TSample>(nullptr);
  TComponent* raw = owner.InsertComponent(std::move(loose));
  EXPECT_EQ(raw->GetOwner(), &owner);
  std::unique_ptr<TComponent> back = owner.RemoveComponent(raw);
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(raw->GetOwner(), nullptr);
  EXPECT_EQ(owner.GetComponentCount(), 0);
  EXPECT_THROW((void)owner.RemoveComponent(raw), EComponentError);
}

TEST(Names, InvalidOrDuplicateNamesAreRefusedAndChangeNothing) {
  TSample owner(nullptr);
  auto* first = new TSample(&owner);
  auto* second = new TSample(&owner);
  first->SetName("btClose");
  second->SetName("btOther");
  struct Row {
    const char* name;
    bool accepted;
  };
  const Row rows[] = {{"BTCLOSE", false}, {"btClose", false}, {"1abc", false},
                      {"a b", false},     {"_ok1", true},     {"", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    second->SetName("btOther");
    if (row.accepted) {
      EXPECT_NO_THROW(second->SetName(row.name));
      EXPECT_EQ(second->GetName(), row.name);
    } else {
      EXPECT_THROW(second->SetName(row.name), EComponentError);
      EXPECT_EQ(second->GetName(), "btOther");
    }
  }
  EXPECT_EQ(owner.FindComponent("BTclose"), first);
  EXPECT_EQ(owner.FindComponent("nothing"), nullptr);
}

TEST(Notifications, OwnerAndSiblingsHearInsertAndRemove) {
  TObserver owner(nullptr);
  auto* sibling = new TObserver(&owner);
  auto* child = new TSample(&owner);
  ASSERT_FALSE(owner.Notices.empty());
  EXPECT_EQ(owner.Notices.back(),
            std::make_pair(static_cast<TComponent*>(child), TOperation::opInsert));
  sibling->Notices.clear();
  delete child;
  ASSERT_EQ(sibling->Notices.size(), 1u);
  EXPECT_EQ(sibling->Notices[0].second, TOperation::opRemove);
}

TEST(Notifications, ReferenceInSameOwnerIsClearedWhenTargetIsDestroyed) {
  TSample owner(nullptr);
  auto* a = new TSample(&owner);
  auto* b = new TSample(&owner);
  a->FBuddy = b;
  delete b;
  EXPECT_EQ(a->FBuddy, nullptr);
}

TEST(Notifications, ReferenceAcrossOwnersIsClearedThroughFreeNotification) {
  auto ownerA = std::make_unique<TSample>(nullptr);
  auto ownerB = std::make_unique<TSample>(nullptr);
  auto* a = new TSample(ownerA.get());
  auto* b = new TSample(ownerB.get());
  a->FBuddy = b;
  ownerB.reset();  // b goes with its owner
  EXPECT_EQ(a->FBuddy, nullptr);
}

TEST(Notifications, RemovedFreeNotificationIsNotSent) {
  TObserver observer(nullptr);
  auto target = std::make_unique<TSample>(nullptr);
  observer.FreeNotification(target.get());
  observer.RemoveFreeNotification(target.get());
  target.reset();
  EXPECT_TRUE(observer.Notices.empty());
}

TEST(Notifications, ParentWhoseChildrenReferenceEachOtherIsDestroyedCleanly) {
  const int before = TSample::LiveCount();
  {
    TSample parent(nullptr);
    auto* a = new TSample(&parent);
    auto* b = new TSample(&parent);
    auto* c = new TSample(&parent);
    a->FBuddy = b;
    b->FBuddy = c;
    c->FBuddy = a;
  }
  EXPECT_EQ(TSample::LiveCount(), before);
}

TEST(Notifications, PublishedFieldIsClearedWhenItsComponentGoes) {
  TSampleRoot root(nullptr);
  auto* first = new TSample(&root);
  root.edFirst = first;
  delete first;
  EXPECT_EQ(root.edFirst, nullptr);
}

TEST(Assignment, IncompatibleSourcesAreRefusedWithTheirClassNames) {
  TStringList strings;
  TSample sample(nullptr);
  TCollection items(nullptr, TSampleItem::StaticClassInfo());
  try {
    items.Assign(&strings);
    FAIL() << "assigned a string list to a collection";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TCollection");
  }
  try {
    strings.Assign(nullptr);
    FAIL() << "assigned nil";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TStringList");
  }
  EXPECT_THROW(strings.Assign(&sample), EConvertError);
}

TEST(Assignment, CheckedCastRaisesInvalidCast) {
  TSample sample(nullptr);
  TObject& object = sample;
  EXPECT_EQ(&As<TComponent>(object), &sample);
  try {
    (void)As<TStringList>(object);
    FAIL();
  } catch (const EInvalidCast& e) {
    EXPECT_EQ(e.Message(), "Invalid class typecast");
  }
}

}  // namespace
}  // namespace rtl::samples
