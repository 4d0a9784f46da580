// Design-coordinate and flowing placement.
#include "platform/web/Layout.h"

#include <algorithm>

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Control.h"
#include "platform/web/Html.h"

namespace web {
namespace {

void AppendPixels(std::string& style, const char* property, int value) {
  style += property;
  AppendNumber(style, value);
  style += "px;";
}

void AppendSize(std::string& style, const TIWControl& control) {
  if (control.GetWidth() > 0) {
    AppendPixels(style, "width:", control.GetWidth());
  }
  if (control.GetHeight() > 0) {
    AppendPixels(style, "height:", control.GetHeight());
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

void TIWContainerLayout::AppendPlacement(std::string& style, const TIWControl& control) const {
  AppendDesignPlacement(style, control);
}

void TIWContainerLayout::AppendContainerStyle(std::string& /*style*/) const {
  // Controls at design coordinates need nothing of their container but a position, which every
  // container has.
}

void TIWContainerLayout::AppendDesignPlacement(std::string& style, const TIWControl& control) {
  style += "position:absolute;";
  AppendPixels(style, "left:", control.GetLeft());
  AppendPixels(style, "top:", control.GetTop());
  AppendSize(style, control);
}

const rtl::TClassInfo& TIWFlowLayout::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWFlowLayout, TIWContainerLayout>("TIWFlowLayout");
  return info;
}

void TIWFlowLayout::AppendPlacement(std::string& style, const TIWControl& control) const {
  style += "position:relative;";
  AppendSize(style, control);
}

void TIWFlowLayout::AppendContainerStyle(std::string& style) const {
  style +=
      "display:flex;flex-wrap:wrap;align-items:flex-start;align-content:flex-start;gap:6px;"
      "padding:6px;box-sizing:border-box;";
}

}  // namespace web
