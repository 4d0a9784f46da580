// Design-coordinate, flowing and style-sheet placement.
#include "platform/web/Layout.h"

#include <algorithm>

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Control.h"

namespace web {
namespace {

void AppendSize(TStyle& style, const TIWControl& control) {
  if (control.GetWidth() > 0) {
    style.Pixels("width", control.GetWidth());
  }
  if (control.GetHeight() > 0) {
    style.Pixels("height", control.GetHeight());
  }
}

}  // namespace

const rtl::TClassInfo& TIWContainerLayout::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWContainerLayout, rtl::TComponent>("TIWContainerLayout");
  return info;
}

TIWContainerLayout::TIWContainerLayout(rtl::TComponent* AOwner) : TComponent(AOwner) {}

std::vector<const TIWControl*> TIWContainerLayout::InTabOrder(
    std::vector<const TIWControl*> controls) {
  std::stable_sort(controls.begin(), controls.end(), [](const TIWControl* a, const TIWControl* b) {
    const bool aNumbered = a->GetTabOrder() >= 0, bNumbered = b->GetTabOrder() >= 0;
    if (aNumbered != bNumbered) {
      return aNumbered;
    }
    return aNumbered && a->GetTabOrder() < b->GetTabOrder();
  });
  return controls;
}

void TIWContainerLayout::AppendPlacement(TStyle& style, const TIWControl& control) const {
  AppendDesignPlacement(style, control);
}

void TIWContainerLayout::AppendContainerStyle(TStyle& /*style*/) const {
  // Controls at design coordinates need nothing of their container but a position, which every
  // container has.
}

void TIWContainerLayout::AppendDesignPlacement(TStyle& style, const TIWControl& control) {
  style.Declare("position", "absolute")
      .Pixels("left", control.GetLeft())
      .Pixels("top", control.GetTop());
  AppendSize(style, control);
}

const rtl::TClassInfo& TIWFlowLayout::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWFlowLayout, TIWContainerLayout>("TIWFlowLayout");
  return info;
}

void TIWFlowLayout::AppendPlacement(TStyle& style, const TIWControl& control) const {
  style.Declare("position", "relative");
  AppendSize(style, control);
}

void TIWFlowLayout::AppendContainerStyle(TStyle& style) const {
  style.Declare("display", "flex")
      .Declare("flex-wrap", "wrap")
      .Declare("align-items", "flex-start")
      .Declare("align-content", "flex-start")
      .Pixels("gap", 6)
      .Pixels("padding", 6)
      .Declare("box-sizing", "border-box");
}

const rtl::TClassInfo& TIWStyleSheetLayout::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWStyleSheetLayout, TIWContainerLayout>("TIWStyleSheetLayout");
  return info;
}

void TIWStyleSheetLayout::AppendPlacement(TStyle& /*style*/, const TIWControl& /*control*/) const {
  // The style sheet places every control.
}

}  // namespace web
