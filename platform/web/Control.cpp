// The control base: geometry, nesting and the defaults of the post-back protocol.
#include "platform/web/Control.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Form.h"
#include "platform/web/WebError.h"

namespace web {

const rtl::TClassInfo& TIWControl::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWControl, rtl::TComponent>("TIWControl")
          .Property("Left", &TIWControl::FLeft)
          .Default(0)
          .Property("Top", &TIWControl::FTop)
          .Default(0)
          .Property("Width", &TIWControl::FWidth)
          .Default(0)
          .Property("Height", &TIWControl::FHeight)
          .Default(0)
          .Property("Visible", &TIWControl::FVisible)
          .Default(true)
          .Property("Enabled", &TIWControl::FEnabled)
          .Default(true)
          .Property("TabOrder", &TIWControl::FTabOrder)
          .Default(-1)
          .Property("Hint", &TIWControl::FHint)
          .SubObject("Font", [](const TIWControl& c) { return &c.FFont; });
  return info;
}

TIWControl::TIWControl(rtl::TComponent* AOwner) : TComponent(AOwner) {}

void TIWControl::SetParent(TIWContainer* container) {
  if (container == FParent) {
    return;
  }
  if (container != nullptr) {
    if (container->GetOwner() != GetOwner()) {
      throw EWebError("Control " + GetName() + " and container " + container->GetName() +
                      " belong to different forms");
    }
    for (const TIWControl* up = container; up != nullptr; up = up->GetParent()) {
      if (up == this) {
        throw EWebError("Control " + GetName() + " cannot be nested inside itself");
      }
    }
    container->CheckChild(*this);
    CheckParent(*container);
  }
  FParent = container;
}

rtl::TComponent* TIWControl::GetParentComponent() const {
  return FParent;
}

void TIWControl::SetParentComponent(rtl::TComponent* parent) {
  auto* container = dynamic_cast<TIWContainer*>(parent);
  if (parent != nullptr && container == nullptr) {
    throw EWebError(parent->ClassName() + " " + parent->GetName() + " cannot hold controls");
  }
  SetParent(container);
}

TIWAppForm* TIWControl::GetForm() const {
  return dynamic_cast<TIWAppForm*>(GetOwner());
}

void TIWControl::CheckParent(const TIWContainer& /*container*/) const {}

bool TIWControl::AcceptsValue(std::string_view /*value*/) const {
  return true;
}

void TIWControl::ApplyValue(const std::optional<std::string>& /*value*/) {}

bool TIWControl::KnowsItem(std::string_view item, const TRenderedControl& /*rendered*/) const {
  return item.empty();
}

void TIWControl::FireEvent(std::string_view /*item*/, rtl::TStrings& /*params*/) {}

const rtl::TClassInfo& TIWContainer::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TIWContainer, TIWControl>("TIWContainer");
  return info;
}

void TIWContainer::GetChildren(const std::function<void(rtl::TComponent*)>& proc,
                               rtl::TComponent* root) const {
  if (root == nullptr) {
    return;
  }
  for (int i = 0; i < root->GetComponentCount(); ++i) {
    auto* control = dynamic_cast<TIWControl*>(root->GetComponent(i));
    if (control != nullptr && control->GetParent() == this) {
      proc(control);
    }
  }
}

void TIWContainer::CheckChild(const TIWControl& /*control*/) const {}

}  // namespace web
