// The render context: placement through the layout, placeholders for hidden controls, the record
// of the rendered page and accessible names.
#include "platform/web/Render.h"

#include "platform/web/Control.h"
#include "platform/web/Form.h"
#include "platform/web/Html.h"
#include "platform/web/Layout.h"

namespace web {

TRenderContext::TRenderContext(const TIWAppForm& form, const TIWContainerLayout* layout,
                               std::string& out, TRenderRecord& record)
    : FForm(form), FLayout(layout), FOut(out), FRecord(record) {
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    const auto* control = dynamic_cast<const TIWControl*>(form.GetComponent(i));
    if (control != nullptr && control->GetVisible()) {
      if (const TIWControl* named = control->NamedControl()) {
        FLabels.emplace(named, control);
      }
    }
  }
}

void TRenderContext::RenderControl(const TIWControl& control) {
  const size_t begin = FOut.size();
  if (control.GetVisible()) {
    control.Render(*this);
  } else {
    // A placeholder keeps the element's place, so an asynchronous answer can show it later.
    FOut += "<span id=\"";
    AppendEscaped(FOut, control.GetName());
    FOut += "\" hidden></span>";
  }
  FRecord.Spans[control.GetName()] = {begin, FOut.size()};
}

void TRenderContext::RenderChildren(const TIWContainer* container) {
  std::vector<const TIWControl*> children;
  for (int i = 0; i < FForm.GetComponentCount(); ++i) {
    const auto* control = dynamic_cast<const TIWControl*>(FForm.GetComponent(i));
    if (control != nullptr && control->GetParent() == container) {
      children.push_back(control);
    }
  }
  const bool disabled = container != nullptr && !IsEnabled(*container);
  FDisabledContainers += disabled ? 1 : 0;
  for (const TIWControl* child : TIWContainerLayout::InTabOrder(std::move(children))) {
    RenderControl(*child);
  }
  FDisabledContainers -= disabled ? 1 : 0;
}

bool TRenderContext::IsEnabled(const TIWControl& control) const {
  return control.GetEnabled() && FDisabledContainers == 0;
}

void TRenderContext::OpenElement(std::string_view tag, const TIWControl& control,
                                 std::string_view cssClass, std::string_view style, bool placed) {
  FOut += '<';
  FOut += tag;
  FOut += " id=\"";
  AppendEscaped(FOut, control.GetName());
  FOut += '"';
  if (!cssClass.empty()) {
    FOut += " class=\"";
    FOut += cssClass;
    FOut += '"';
  }
  std::string placement;
  if (placed && FLayout != nullptr) {
    FLayout->AppendPlacement(placement, control);
  } else if (placed) {
    TIWContainerLayout::AppendDesignPlacement(placement, control);
  }
  FOut += " style=\"";
  AppendEscaped(FOut, placement);
  AppendEscaped(FOut, style);
  FOut += '"';
  if (!control.GetHint().empty()) {
    FOut += " title=\"";
    AppendEscaped(FOut, control.GetHint());
    FOut += '"';
  }
}

void TRenderContext::AppendAccessibleName(const TIWControl& control) {
  if (const auto it = FLabels.find(&control); it != FLabels.end()) {
    FOut += " aria-labelledby=\"";
    AppendEscaped(FOut, it->second->GetName());
  } else {
    FOut += " aria-label=\"";
    AppendEscaped(FOut, control.GetHint().empty() ? control.GetName() : control.GetHint());
  }
  FOut += '"';
}

void TRenderContext::AppendContainerStyle(std::string& style) const {
  if (FLayout != nullptr) {
    FLayout->AppendContainerStyle(style);
  }
}

void TRenderContext::Record(const TIWControl& control, const TRenderedControl& rendered) {
  FRecord.Controls[control.GetName()] = rendered;
}

}  // namespace web
