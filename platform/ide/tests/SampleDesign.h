// Small designed classes for the design-time tests: a widget with a property of every kind, a
// derived widget, their options sub-objects, and a designed module holding them.
#pragma once

#include "platform/ide/Registry.h"
#include "platform/rtl/ClassBuilder.h"

namespace ide::testing {

enum class TShade { shLight, shMedium, shDark };
RTL_ENUM(TShade, "shLight", "shMedium", "shDark")

class TOptions : public rtl::TPersistent {
  RTL_CLASS(TOptions)
 public:
  std::string Path;
  std::string Title;
};

class TFancyOptions : public TOptions {
  RTL_CLASS(TFancyOptions)
};

class TWidget : public rtl::TComponent {
  RTL_CLASS(TWidget)
 public:
  explicit TWidget(rtl::TComponent* owner) : TComponent(owner) {}
  virtual TOptions* GetOptions() { return &FOptions; }

  std::string Caption;
  int Count = 0;
  uint8_t Level = 0;
  TShade Shade = TShade::shLight;
  bool Visible = true;
  double Ratio = 0;
  rtl::TComponentRef<TWidget> Buddy{this};
  rtl::TNotifyEvent OnClick;
  rtl::TNotifyEvent OnChange;

 private:
  TOptions FOptions;
};

class TFancyWidget : public TWidget {
  RTL_CLASS(TFancyWidget)
 public:
  using TWidget::TWidget;
  TOptions* GetOptions() override { return &FFancy; }

 private:
  TFancyOptions FFancy;
};

// A component with only a caption, and one with events but no OnClick.
class TPlain : public rtl::TComponent {
  RTL_CLASS(TPlain)
 public:
  using TComponent::TComponent;
  std::string Caption;
};

class TNotifier : public rtl::TComponent {
  RTL_CLASS(TNotifier)
 public:
  using TComponent::TComponent;
  rtl::TNotifyEvent OnTimer;
  rtl::TNotifyEvent OnCreate;
  rtl::TNotifyEvent OnChange;
};

// A designed module: a root being designed with two widgets, a fancy one, a plain component.
struct TSampleModule {
  TSampleModule();
  rtl::TComponent Root{nullptr};
  TDesignRegistry Registry;
  TDesigner Designer{Root, Registry};
  TWidget* First;
  TWidget* Second;
  TFancyWidget* Fancy;
  TPlain* Plain;
};

}  // namespace ide::testing
