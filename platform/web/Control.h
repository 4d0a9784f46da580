// The base of every web control and of the containers that nest them. Controls are components
// owned by their form; a control's container (region, tab page) is a non-owning link set through
// the class library's parent hooks, so a form resource declares the nesting, and cleared by the
// removal notice when the container goes. Controls render themselves and take part in post-backs
// through the small protocol at the end of TIWControl.
#pragma once
#pragma GCC visibility push(default)

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Strings.h"
#include "platform/web/Graphics.h"
#include "platform/web/Render.h"

namespace web {

class TIWAppForm;
class TIWContainer;

class TIWControl : public rtl::TComponent {
  RTL_CLASS(TIWControl)

 public:
  explicit TIWControl(rtl::TComponent* AOwner);

  // Design coordinates and size in pixels, relative to the container.
  int GetLeft() const { return FLeft; }
  void SetLeft(int value) { FLeft = value; }
  int GetTop() const { return FTop; }
  void SetTop(int value) { FTop = value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int value) { FWidth = value; }
  int GetHeight() const { return FHeight; }
  void SetHeight(int value) { FHeight = value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  // Position in the keyboard order of the container; -1 (the default) comes after the numbered
  // controls, in creation order.
  int GetTabOrder() const { return FTabOrder; }
  void SetTabOrder(int value) { FTabOrder = value; }
  // Tooltip text; also the accessible name of an input that no label names.
  const std::string& GetHint() const { return FHint; }
  void SetHint(std::string value) { FHint = std::move(value); }
  TIWFont& GetFont() { return FFont; }
  const TIWFont& GetFont() const { return FFont; }

  // The container the control is nested in; null when it stands directly on the form. Raises
  // EWebError when `container` does not accept this kind of control.
  TIWContainer* GetParent() const { return FParent; }
  void SetParent(TIWContainer* container);
  // Raises EWebError when this control may not stand in `container`; the base accepts any.
  virtual void CheckParent(const TIWContainer& container) const;
  rtl::TComponent* GetParentComponent() const override;
  void SetParentComponent(rtl::TComponent* parent) override;

  // The form that owns the control, or null.
  TIWAppForm* GetForm() const;

  // Writes the control's outer element, whose id is the control's name. Called through
  // TRenderContext::RenderControl, only while the control is visible.
  virtual void Render(TRenderContext& context) const = 0;
  // The control this one names for assistive technology (a label's ForControl), or null.
  virtual const TIWControl* NamedControl() const { return nullptr; }
  // Adds the rules this control needs to the page's one style sheet (trees: a class for each
  // item picture). Rules are CSS the control makes from its own values, escaped for a style
  // element.
  virtual void AddPageRules(std::set<std::string>& /*rules*/) const {}

  // Post-back protocol, in the order the framework calls it. Values are checked for every
  // control before any is applied, so a refused post-back changes nothing.
  // Whether this control could hold the submitted `value`.
  virtual bool AcceptsValue(std::string_view value) const;
  // Takes the submitted value; nullopt when the browser sent none for the rendered input (an
  // unchecked box sends nothing).
  virtual void ApplyValue(const std::optional<std::string>& value);
  // Whether `item` names something the control rendered (`rendered` is its record); controls
  // without items accept only the empty item.
  virtual bool KnowsItem(std::string_view item, const TRenderedControl& rendered) const;
  // Runs the control's event. `params` holds the submitted fields as name=value lines.
  virtual void FireEvent(std::string_view item, rtl::TStrings& params);
  // Whether the control's markup leaves out the value the browser submits (a password box):
  // an answer to an event then sends the control again, so that the browser shows it as a
  // render would, without what was typed.
  virtual bool HidesItsValue() const { return false; }

 private:
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  int FTabOrder = -1;
  std::string FHint;
  TIWFont FFont;
  rtl::TComponentRef<TIWContainer> FParent{this};
};

// A control that nests others. Its children are the form's controls whose parent it is, in
// creation order.
class TIWContainer : public TIWControl {
  RTL_CLASS(TIWContainer)

 public:
  using TIWControl::TIWControl;

  void GetChildren(const std::function<void(rtl::TComponent*)>& proc,
                   rtl::TComponent* root) const override;

  // Raises EWebError when `control` may not be nested here; the base accepts every control.
  virtual void CheckChild(const TIWControl& control) const;
};

}  // namespace web

#pragma GCC visibility pop
