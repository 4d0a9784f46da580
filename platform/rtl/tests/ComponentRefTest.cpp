// Guarded component references: cleared by the removal notice however the target goes, counted
// per holder and target, held by components, sub-objects and collection items.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/tests/SampleClasses.h"

namespace rtl::samples {
namespace {

// A sub-object of a component holding a reference, as a bindary holds its data source.
class TRefOptions : public TPersistent {
 public:
  explicit TRefOptions(TComponent& owner) : FOwner(owner) {}
  TPersistent* GetOwner() const override { return &FOwner; }
  TComponentRef<TSample> Target{this};

 private:
  TComponent& FOwner;
};

// Two references to samples, the first with a callback that records what it saw; a sub-object
// with a third. Counts the removal notices it hears.
class TRefHolder : public TComponent {
 public:
  using TComponent::TComponent;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    Notices += operation == TOperation::opRemove ? 1 : 0;
  }

  int Cleared = 0;
  bool CallbackSawNull = false;
  TComponentRef<TSample> First{this, [this] {
                                 ++Cleared;
                                 CallbackSawNull = First == nullptr;
                               }};
  TComponentRef<TSample> Second{this};
  TRefOptions Options{*this};
  int Notices = 0;
};

class TRefItem : public TCollectionItem {
  RTL_CLASS(TRefItem)

 public:
  TComponentRef<TSample> Target{this};
};

const TClassInfo& TRefItem::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TRefItem, TCollectionItem>("TRefItem");
  return info;
}

// Ways for a target to go. Each takes `target` away from `owner` (which owns the holder too in
// the rows that say so) and returns the target when it stays alive.
using TOwnerPtr = std::unique_ptr<TComponent>;
TOwnerPtr DestroyTarget(TOwnerPtr& /*owner*/, TSample* target) {
  delete target;
  return nullptr;
}
TOwnerPtr DestroyOwner(TOwnerPtr& owner, TSample* /*target*/) {
  owner.reset();
  return nullptr;
}
TOwnerPtr TakeFromOwner(TOwnerPtr& owner, TSample* target) {
  return owner->RemoveComponent(target);
}

struct TDeparture {
  const char* Name;
  TOwnerPtr (*Go)(TOwnerPtr& owner, TSample* target);
  bool SameOwner;
};

class TargetGoes : public ::testing::TestWithParam<TDeparture> {};

TEST_P(TargetGoes, EveryReferenceReadsNullAndTheCallbackRunsOnce) {
  TOwnerPtr shared = std::make_unique<TComponent>(nullptr);
  TOwnerPtr elsewhere = std::make_unique<TComponent>(nullptr);
  auto* holder = new TRefHolder(shared.get());
  auto* target = new TSample(GetParam().SameOwner ? shared.get() : elsewhere.get());
  holder->First = target;
  holder->Second = target;
  holder->Options.Target = target;
  const auto survivor = GetParam().Go(GetParam().SameOwner ? shared : elsewhere, target);
  EXPECT_EQ(holder->First, nullptr);
  EXPECT_EQ(holder->Second, nullptr);
  EXPECT_EQ(holder->Options.Target, nullptr);
  EXPECT_EQ(holder->Cleared, 1);
  EXPECT_TRUE(holder->CallbackSawNull);
}

INSTANTIATE_TEST_SUITE_P(
    Rtl, TargetGoes,
    ::testing::Values(TDeparture{"DestroyedDirectly", DestroyTarget, false},
                      TDeparture{"DestroyedWithItsOwner", DestroyOwner, false},
                      TDeparture{"DestroyedBesideTheHolder", DestroyTarget, true},
                      TDeparture{"TakenFromTheSharedOwner", TakeFromOwner, true}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(ComponentRef, ReassigningOneOfTwoReferencesKeepsTheOtherGuarded) {
  TRefHolder holder(nullptr);
  auto target = std::make_unique<TSample>(nullptr);
  auto other = std::make_unique<TSample>(nullptr);
  holder.First = target.get();
  holder.Second = target.get();
  holder.Second = other.get();
  holder.Options.Target = target.get();
  holder.Options.Target = nullptr;
  target.reset();
  EXPECT_EQ(holder.First, nullptr);
  EXPECT_EQ(holder.Second, other.get());
  EXPECT_EQ(holder.Cleared, 1);
}

TEST(ComponentRef, AFreeNotificationEndedByHandDoesNotUnguardAReference) {
  TRefHolder holder(nullptr);
  auto target = std::make_unique<TSample>(nullptr);
  holder.First = target.get();
  target->FreeNotification(&holder);  // the target's own interest in the holder
  target->RemoveFreeNotification(&holder);
  target.reset();
  EXPECT_EQ(holder.First, nullptr);
}

TEST(ComponentRef, AReassignedOrDestroyedReferenceHearsNoMoreOfItsOldTarget) {
  TRefHolder holder(nullptr);
  auto old = std::make_unique<TSample>(nullptr);
  auto current = std::make_unique<TSample>(nullptr);
  holder.First = old.get();
  holder.First = current.get();
  auto gone = std::make_unique<TSample>(nullptr);
  {
    TRefOptions scoped(holder);
    scoped.Target = gone.get();
  }
  old.reset();
  gone.reset();
  EXPECT_EQ(holder.Notices, 0);
  EXPECT_EQ(holder.First, current.get());
  EXPECT_EQ(holder.Cleared, 0);  // reassignment is not a removal
}

TEST(ComponentRef, AHolderDestroyedFirstLeavesTheTargetUnregistered) {
  auto target = std::make_unique<TSample>(nullptr);
  {
    TRefHolder holder(nullptr);
    holder.First = target.get();
    holder.Second = target.get();
  }
  auto probe = std::make_unique<TRefHolder>(nullptr);
  probe->First = target.get();
  target.reset();  // would reach the freed holder if its registrations had stayed
  EXPECT_EQ(probe->First, nullptr);
}

TEST(ComponentRef, ACollectionItemRefersThroughItsCollectionsOwner) {
  auto target = std::make_unique<TSample>(nullptr);
  TRefItem loose;
  try {
    loose.Target = target.get();
    FAIL() << "a reference without a component to hear the notice was accepted";
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(),
              "A TRefItem that is not owned by a component cannot refer to components");
  }
  EXPECT_EQ(loose.Target, nullptr);

  TComponent owner(nullptr);
  TCollection items(&owner, TRefItem::StaticClassInfo());
  auto& item = static_cast<TRefItem&>(*items.Add());
  item.Target = target.get();
  target.reset();
  EXPECT_EQ(item.Target, nullptr);
}

}  // namespace
}  // namespace rtl::samples
