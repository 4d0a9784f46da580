// The element writer and the render context: placement through the layout, placeholders for
// hidden controls, the record of the rendered page and accessible names.
#include "platform/web/Render.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/web/Control.h"
#include "platform/web/Form.h"
#include "platform/web/Html.h"
#include "platform/web/Layout.h"

namespace web {

// --- THtmlWriter --------------------------------------------------------------------------------

void THtmlWriter::Reserve(size_t bytes) {
  if (static_cast<size_t>(FEnd - FNext) < bytes) {
    Grow(bytes);
  }
}

std::string THtmlWriter::Take() {
  if (!FOpen.empty()) {
    throw std::logic_error("The output was taken while <" + std::string(FOpen.back().View()) +
                           "> was still open");
  }
  FBuffer.resize(Length());
  std::string out = std::move(FBuffer);
  FBuffer = std::string();
  FNext = FEnd = FBuffer.data();
  return out;
}

void THtmlWriter::AttributeWithReferences(TMarkupName name, std::string_view value) {
  const std::string_view text = name.View();
  char* at = Claim(1 + text.size() + 2);
  *at++ = ' ';
  at = Copy(at, text);
  *at++ = '=';
  *at = '"';
  PutWithReferences(value);
  *Claim(1) = '"';
}

void THtmlWriter::PutWithReferences(std::string_view text) {
  for (const char c : text) {
    if (const char* reference = ReferenceFor(c)) {
      Put(reference);
    } else {
      *Claim(1) = c;
    }
  }
}

std::string_view THtmlWriter::Digits(char (&digits)[24], int64_t value) {
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return {digits, static_cast<size_t>(result.ptr - digits)};
}

void THtmlWriter::Grow(size_t bytes) {
  const size_t length = Length();
  FBuffer.resize(std::max(FBuffer.size() * 2, std::max<size_t>(length + bytes, 256)));
  FNext = FBuffer.data() + length;
  FEnd = FBuffer.data() + FBuffer.size();
}

void THtmlWriter::ThrowAttributeOutsideStartTag(TMarkupName name) const {
  throw std::logic_error(
      "Attribute " + std::string(name.View()) +
      (FOpen.empty() ? " written outside any element"
                     : " written after the content of <" + std::string(FOpen.back().View()) + ">"));
}

void THtmlWriter::ThrowContentInVoidElement() const {
  throw std::logic_error("Content written inside the void element <" +
                         std::string(FOpen.back().View()) + ">");
}

void THtmlWriter::ThrowCloseWithoutOpen() {
  throw std::logic_error("Close without an open element");
}

// --- TRenderContext -----------------------------------------------------------------------------

TRenderContext::TRenderContext(const TIWAppForm& form, const TIWContainerLayout* layout,
                               THtmlWriter& html, TRenderRecord& record,
                               const TRenderRecord* previous)
    : FLayout(layout), FHtml(html), FRecord(record), FPrevious(previous) {
  FControls.reserve(static_cast<size_t>(form.GetComponentCount()));
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    const auto* control = dynamic_cast<const TIWControl*>(form.GetComponent(i));
    if (control == nullptr) {
      continue;
    }
    FControls.push_back(control);
    if (const TIWControl* named = control->GetVisible() ? control->NamedControl() : nullptr) {
      FLabels.emplace(named, control);
    }
  }
  // Every control notes where it lies: the table is sized once rather than grown step by step.
  FRecord.Spans.reserve(FControls.size());
}

void TRenderContext::RenderControl(const TIWControl& control) {
  const size_t begin = FHtml.Offset();
  const size_t depth = FHtml.Depth();
  if (control.GetVisible()) {
    control.Render(*this);
  } else {
    // A placeholder keeps the element's place, so an asynchronous answer can show it later.
    FHtml.Open("span");
    FHtml.Attribute("id", control.GetName());
    FHtml.Flag("hidden");
    FHtml.Close();
  }
  if (FHtml.Depth() != depth) {
    throw std::logic_error(control.GetName() + " did not close exactly the elements it opened");
  }
  FRecord.Spans[control.GetName()] = {begin, FHtml.Offset()};
}

void TRenderContext::RenderChildren(const TIWContainer* container, bool shown) {
  std::vector<const TIWControl*> children;
  for (const TIWControl* control : FControls) {
    if (control->GetParent() == container) {
      children.push_back(control);
    }
  }
  const bool disabled = container != nullptr && !IsEnabled(*container);
  FDisabledContainers += disabled ? 1 : 0;
  FHiddenContainers += shown ? 0 : 1;
  for (const TIWControl* child : TIWContainerLayout::InTabOrder(std::move(children))) {
    RenderControl(*child);
  }
  FHiddenContainers -= shown ? 0 : 1;
  FDisabledContainers -= disabled ? 1 : 0;
}

bool TRenderContext::IsEnabled(const TIWControl& control) const {
  return control.GetEnabled() && FDisabledContainers == 0;
}

void TRenderContext::OpenControl(TMarkupName tag, const TIWControl& control,
                                 std::string_view cssClass, const TStyle& style, bool placed) {
  FHtml.Open(tag);
  FHtml.Attribute("id", control.GetName());
  if (!cssClass.empty()) {
    FHtml.Attribute("class", cssClass);
  }
  TStyle placement;
  if (placed && FLayout != nullptr) {
    FLayout->AppendPlacement(placement, control);
  } else if (placed) {
    TIWContainerLayout::AppendDesignPlacement(placement, control);
  }
  FHtml.Attribute("style", placement.Append(style).Text());
  if (!control.GetHint().empty()) {
    FHtml.Attribute("title", control.GetHint());
  }
}

void TRenderContext::AccessibleName(const TIWControl& control) {
  if (const auto it = FLabels.find(&control); it != FLabels.end()) {
    FHtml.Attribute("aria-labelledby", it->second->GetName());
  } else {
    FHtml.Attribute("aria-label",
                    control.GetHint().empty() ? control.GetName() : control.GetHint());
  }
}

void TRenderContext::AppendContainerStyle(TStyle& style) const {
  if (FLayout != nullptr) {
    FLayout->AppendContainerStyle(style);
  }
}

void TRenderContext::Record(const TIWControl& control, TRenderedControl rendered) {
  FRecord.Controls[control.GetName()] = std::move(rendered);
}

const TRenderedControl* TRenderContext::Previous(const std::string& name) const {
  if (FPrevious == nullptr) {
    return nullptr;
  }
  const auto it = FPrevious->Controls.find(name);
  return it != FPrevious->Controls.end() ? &it->second : nullptr;
}

}  // namespace web
