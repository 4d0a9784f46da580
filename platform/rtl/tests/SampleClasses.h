// Small classes with one published property of every kind, shared by the class library's tests
// and the reader's fuzz target. Live instances are counted so that tests can show that a failed
// read leaves nothing behind.
#pragma once

#include <string>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Strings.h"

namespace rtl::samples {

enum class TShade { shLight, shMedium, shDark };
RTL_ENUM(TShade, "shLight", "shMedium", "shDark")

class TSampleItem : public TCollectionItem {
  RTL_CLASS(TSampleItem)

 public:
  std::string FLabel;
  int FWeight = 0;
  std::string GetDisplayName() const override { return FLabel.empty() ? "(item)" : FLabel; }
};

class TSampleOptions : public TPersistent {
  RTL_CLASS(TSampleOptions)

 public:
  std::string FPath;
  bool FStrict = false;
};

class TSample : public TComponent {
  RTL_CLASS(TSample)

 public:
  explicit TSample(TComponent* owner);
  ~TSample() override;

  static int LiveCount();

  // Published state, public so that tests can look at it directly.
  bool FVisible = true;
  std::string FCaption;
  int FCount = 0;
  uint8_t FLevel = 0;
  double FRatio = 0;
  TDateTime FStamp;
  TShade FShade = TShade::shLight;
  TComponentRef<TSample> FBuddy{this};
  TSampleOptions FOptions;
  TStringList FLines;
  TCollection FItems{this, TSampleItem::StaticClassInfo()};
  TNotifyEvent FOnClick;
  TEvent<TObject*, std::string> FOnNamed;
  int LoadedCalls = 0;
  int Clicks = 0;
  std::string LastNamed;

  // Container support: a sample nested in another is streamed inside it.
  TComponentRef<TSample> FContainer{this};
  TComponent* GetParentComponent() const override { return FContainer; }
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;

  void Loaded() override;

  void HandleClick(TObject* sender);
  void HandleNamed(TObject* sender, std::string name);
  void Unpublished(TObject* sender);
};

// A root with a published field, as a form has for its controls.
class TSampleRoot : public TSample {
  RTL_CLASS(TSampleRoot)

 public:
  using TSample::TSample;
  TSample* edFirst = nullptr;
};

void RegisterSampleClasses();

}  // namespace rtl::samples
