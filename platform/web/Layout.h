// Layout managers: how a form places controls inside their containers. TIWContainerLayout, the
// default, puts every control at its design coordinates; TIWFlowLayout lets controls flow one after
// another, wrapping at the container's edge; TIWStyleSheetLayout leaves them to the host's style
// sheet. All render a container's controls in tab order, so the keyboard follows it. A form
// without a layout manager behaves as with TIWContainerLayout.
#pragma once
#pragma GCC visibility push(default)

#include <vector>

#include "platform/rtl/Component.h"
#include "platform/web/Graphics.h"

namespace web {

class TIWControl;

class TIWContainerLayout : public rtl::TComponent {
  RTL_CLASS(TIWContainerLayout)

 public:
  explicit TIWContainerLayout(rtl::TComponent* AOwner);

  // The controls of one container in rendering order: those with a tab order ascending, then the
  // others in creation order.
  static std::vector<const TIWControl*> InTabOrder(std::vector<const TIWControl*> controls);

  // Declares what places `control` inside its container.
  virtual void AppendPlacement(TStyle& style, const TIWControl& control) const;
  // Declares what arranges the content of a container (a region, a tab page, the form).
  virtual void AppendContainerStyle(TStyle& style) const;

  // The placement at design coordinates, which the default layout uses.
  static void AppendDesignPlacement(TStyle& style, const TIWControl& control);
};

class TIWFlowLayout : public TIWContainerLayout {
  RTL_CLASS(TIWFlowLayout)

 public:
  using TIWContainerLayout::TIWContainerLayout;

  void AppendPlacement(TStyle& style, const TIWControl& control) const override;
  void AppendContainerStyle(TStyle& style) const override;
};

// Places nothing: controls stand in the document's order, nested in their containers, and the
// form's style sheet (TIWAppForm::StyleSheet) arranges and sizes them by id and class, so that a
// page can follow the width of the window, as a phone's is.
class TIWStyleSheetLayout : public TIWContainerLayout {
  RTL_CLASS(TIWStyleSheetLayout)

 public:
  using TIWContainerLayout::TIWContainerLayout;

  void AppendPlacement(TStyle& style, const TIWControl& control) const override;
};

}  // namespace web

#pragma GCC visibility pop
