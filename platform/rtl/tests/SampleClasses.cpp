// Type information and behaviour of the sample classes.
#include "platform/rtl/tests/SampleClasses.h"

#include <atomic>

namespace rtl::samples {
namespace {
std::atomic<int> gLive{0};
}

const TClassInfo& TSampleItem::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TSampleItem, TCollectionItem>("TSampleItem")
                                     .Property("Label", &TSampleItem::FLabel)
                                     .Property("Weight", &TSampleItem::FWeight)
                                     .Default(0);
  return info;
}

const TClassInfo& TSampleOptions::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TSampleOptions, TPersistent>("TSampleOptions")
                                     .Property("Path", &TSampleOptions::FPath)
                                     .Property("Strict", &TSampleOptions::FStrict)
                                     .Default(false);
  return info;
}

const TClassInfo& TSample::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TSample, TComponent>("TSample")
          .Property("Visible", &TSample::FVisible)
          .Default(true)
          .Property("Caption", &TSample::FCaption)
          .Property("Count", &TSample::FCount)
          .Default(0)
          .Property("Level", &TSample::FLevel)
          .Default(0)
          .Property("Ratio", &TSample::FRatio)
          .Default(0.0)
          .Property("Stamp", &TSample::FStamp)
          .Default(0.0)
          .Property("Shade", &TSample::FShade)
          .Default(TShade::shLight)
          .Reference("Buddy", &TSample::FBuddy)
          .SubObject("Options", [](const TSample& s) { return &s.FOptions; })
          .SubObject("Lines", [](const TSample& s) { return &s.FLines; })
          .SubObject("Items", [](const TSample& s) { return &s.FItems; })
          .Event("OnClick", &TSample::FOnClick)
          .Event("OnNamed", &TSample::FOnNamed)
          .Method("HandleClick", &TSample::HandleClick)
          .Method("HandleNamed", &TSample::HandleNamed);
  return info;
}

const TClassInfo& TSampleRoot::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TSampleRoot, TSample>("TSampleRoot").Field("edFirst", &TSampleRoot::edFirst);
  return info;
}

TSample::TSample(TComponent* owner) : TComponent(owner) {
  ++gLive;
}
TSample::~TSample() {
  --gLive;
}
int TSample::LiveCount() {
  return gLive;
}

void TSample::SetParentComponent(TComponent* parent) {
  FContainer = &As<TSample>(*parent);
}

void TSample::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
  TComponent::GetChildren(proc, root);
  for (int i = 0; i < root->GetComponentCount(); ++i) {
    auto* child = dynamic_cast<TSample*>(root->GetComponent(i));
    if (child != nullptr && child->FContainer == this) {
      proc(child);
    }
  }
}

void TSample::Loaded() {
  TComponent::Loaded();
  ++LoadedCalls;
}

void TSample::HandleClick(TObject*) {
  ++Clicks;
}
void TSample::HandleNamed(TObject*, std::string name) {
  LastNamed = std::move(name);
}
void TSample::Unpublished(TObject*) {}

void RegisterSampleClasses() {
  RegisterClass(TSample::StaticClassInfo());
  RegisterClass(TSampleRoot::StaticClassInfo());
}

}  // namespace rtl::samples
