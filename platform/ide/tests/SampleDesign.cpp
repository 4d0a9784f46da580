#include "platform/ide/tests/SampleDesign.h"

namespace ide::testing {

const rtl::TClassInfo& TOptions::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TOptions, rtl::TPersistent>("TOptions")
                                          .Property("Path", &TOptions::Path)
                                          .Property("Title", &TOptions::Title);
  return info;
}

const rtl::TClassInfo& TFancyOptions::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TFancyOptions, TOptions>("TFancyOptions");
  return info;
}

const rtl::TClassInfo& TWidget::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TWidget, rtl::TComponent>("TWidget")
          .Property("Caption", &TWidget::Caption)
          .Property("Count", &TWidget::Count)
          .Property("Level", &TWidget::Level)
          .Property("Shade", &TWidget::Shade)
          .Property("Visible", &TWidget::Visible)
          .Property("Ratio", &TWidget::Ratio)
          .Reference("Buddy", &TWidget::Buddy)
          .SubObject("Options",
                     [](const TWidget& w) { return const_cast<TWidget&>(w).GetOptions(); })
          .Event("OnClick", &TWidget::OnClick)
          .Event("OnChange", &TWidget::OnChange);
  return info;
}

const rtl::TClassInfo& TFancyWidget::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TFancyWidget, TWidget>("TFancyWidget");
  return info;
}

const rtl::TClassInfo& TPlain::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TPlain, rtl::TComponent>("TPlain").Property("Caption", &TPlain::Caption);
  return info;
}

const rtl::TClassInfo& TNotifier::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TNotifier, rtl::TComponent>("TNotifier")
                                          .Event("OnTimer", &TNotifier::OnTimer)
                                          .Event("OnCreate", &TNotifier::OnCreate)
                                          .Event("OnChange", &TNotifier::OnChange);
  return info;
}

TSampleModule::TSampleModule() {
  Root.SetName("Module1");
  First = new TWidget(&Root);
  First->SetName("First");
  Second = new TWidget(&Root);
  Second->SetName("second");
  Fancy = new TFancyWidget(&Root);
  Fancy->SetName("Fancy");
  Plain = new TPlain(&Root);
  Plain->SetName("Plain");
  Root.SetDesigning(true);
}

}  // namespace ide::testing
