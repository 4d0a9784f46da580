// The page document.
#include "platform/web/Page.h"

#include <algorithm>
#include <set>

#include "platform/web/Application.h"
#include "platform/web/Control.h"
#include "platform/web/Form.h"
#include "platform/web/Layout.h"
#include "platform/web/StdControls.h"

namespace web {
namespace {

// Whether the page lets the user press `control`: it and all its containers are visible and
// enabled.
bool IsPressable(const TIWControl& control) {
  for (const TIWControl* c = &control; c != nullptr; c = c->GetParent()) {
    if (!c->GetVisible() || !c->GetEnabled()) {
      return false;
    }
  }
  return true;
}

// The button that Enter in a text box presses, or null.
const TIWButton* DefaultButton(const TIWAppForm& form) {
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    const auto* button = dynamic_cast<const TIWButton*>(form.GetComponent(i));
    if (button != nullptr && button->GetDefault() && IsPressable(*button)) {
      return button;
    }
  }
  return nullptr;
}

// Enter in a text box submits through the form's first submit button, which is this one: it
// carries the default button's event and confirmation, and is disabled when the form has no
// default button, so that Enter never presses whichever button comes first.
void WriteDefaultProxy(THtmlWriter& html, const TIWAppForm& form) {
  const TIWButton* button = DefaultButton(form);
  html.Open("button");
  html.Attribute("type", "submit");
  html.Attribute("id", kDefaultPart);
  html.Attribute("class", "iw-default");
  if (button != nullptr) {
    html.Attribute("name", "IW_Event");
    html.Attribute("value", button->GetName());
    if (!button->GetConfirmation().empty()) {
      html.Attribute("data-confirm", button->GetConfirmation());
    }
  }
  html.Flag("disabled", button == nullptr);
  html.Flag("hidden");
  html.Attribute("tabindex", -1);
  html.Attribute("aria-hidden", "true");
  html.Close();
}

void WriteHidden(THtmlWriter& html, std::string_view name, std::string_view value) {
  html.Open("input");
  html.Attribute("type", "hidden");
  html.Attribute("name", name);
  html.Attribute("value", value);
  html.Close();
}

// The page's own style sheet: what its controls need beyond the framework's (the pictures of
// tree items, one class each instead of an element per item).
void WriteStyle(THtmlWriter& html, const TIWAppForm& form) {
  std::set<std::string> rules;
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    if (const auto* control = dynamic_cast<const TIWControl*>(form.GetComponent(i))) {
      control->AddPageRules(rules);
    }
  }
  html.Open("style");
  html.Attribute("id", kStylePart);
  for (const std::string& rule : rules) {
    html.Raw(rule);  // CSS the controls made from their own values, escaped for a style element
  }
  html.Close();
}

void WriteLink(THtmlWriter& html, std::string_view rel, std::string_view url) {
  html.Open("link");
  html.Attribute("rel", rel);
  html.Attribute("href", url);
  html.Close();
}

// Writes a part of the page outside the controls and notes its hash, so that an answer to an
// event can tell whether the browser's copy is still current.
void WritePart(THtmlWriter& html, const TIWAppForm& form, const char* id, TRenderRecord& record,
               void (*write)(THtmlWriter&, const TIWAppForm&)) {
  const size_t begin = html.Offset();
  write(html, form);
  record.Parts[id] = MarkupHash(html.Written(begin, html.Offset()));
}

void WriteHead(THtmlWriter& html, const TIWAppForm& form, TRenderRecord& record) {
  html.Open("head");
  html.Open("meta");
  html.Attribute("charset", "utf-8");
  html.Close();
  // Laid out at the device's width; the script scales a wider form down to fit.
  html.Open("meta");
  html.Attribute("name", "viewport");
  html.Attribute("content", "width=device-width, initial-scale=1");
  html.Close();
  html.Open("title");
  html.Text(form.GetTitle());
  html.Close();
  if (const std::string& icon = form.GetSession().GetApplication().GetIconURL(); !icon.empty()) {
    WriteLink(html, "icon", icon);
  }
  WriteLink(html, "stylesheet", kStyleSheetURL);
  if (!form.GetStyleSheet().empty()) {
    WriteLink(html, "stylesheet", form.GetStyleSheet());  // after the framework's: its rules win
  }
  WritePart(html, form, kStylePart, record, WriteStyle);
  html.Open("script");
  html.Attribute("src", kScriptURL);
  html.Flag("defer");
  html.Close();
  html.Close();
}

void WriteBody(THtmlWriter& html, const TIWAppForm& form, TRenderRecord& record,
               const TRenderRecord* previous, bool offerFocus) {
  TRenderContext context(form, form.GetLayoutMgr(), html, record, previous);
  if (offerFocus) {
    context.OfferFocus();
  }
  TStyle style;
  style.Declare("position", "relative");
  if (form.GetWidth() > 0) {
    style.Pixels("width", form.GetWidth());
  }
  if (form.GetHeight() > 0) {
    style.Pixels("min-height", form.GetHeight());
  }
  context.AppendContainerStyle(style);
  html.Open("div");
  html.Attribute("class", "iw-body");
  html.Attribute("style", style.Text());
  context.RenderChildren(nullptr);
  html.Close();
}

// Room for a rendering about as large as the one the browser holds: a large page is then written
// without growing its buffer again and again.
size_t SizeLike(const TRenderRecord* previous) {
  const size_t bytes = previous != nullptr ? previous->Length + previous->Length / 8 : 0;
  return std::max<size_t>(bytes, 4096);
}

}  // namespace

std::string RenderDocument(const TIWAppForm& form, const std::string& token,
                           const std::string& message, TRenderRecord& record,
                           const TRenderRecord* previous) {
  THtmlWriter html;
  html.Reserve(SizeLike(previous));
  html.Doctype();
  html.Open("html");
  html.Attribute("lang", "en");
  WriteHead(html, form, record);
  html.Text("\n");
  html.Open("body");
  html.Attribute("data-form", form.ClassName());
  if (form.GetLockUntilLoaded()) {
    html.Attribute("class", "iw-loading");
  }
  html.Open("form");
  html.Attribute("id", "IW_Form");
  html.Attribute("class", "iw-form");
  html.Attribute("method", "post");
  html.Attribute("action", "/");
  html.Flag("data-lock", form.GetLockOnSubmit());
  WriteHidden(html, "IW_FormId", std::to_string(record.FormInstance));
  WriteHidden(html, "IW_Seq", std::to_string(record.Sequence));
  WriteHidden(html, "IW_Token", token);
  WriteHidden(html, "IW_Event", "");
  WriteHidden(html, "IW_Item", "");
  WritePart(html, form, kDefaultPart, record, WriteDefaultProxy);
  html.Open("div");
  html.Attribute("id", "IW_Error");
  html.Attribute("class", "iw-error");
  html.Attribute("role", "alert");
  html.Flag("hidden", message.empty());
  html.Text(message);
  html.Close();
  html.Text("\n");
  WriteBody(html, form, record, previous, true);
  html.Close();  // form
  html.Open("div");
  html.Attribute("class", "iw-lock");
  html.Attribute("aria-hidden", "true");
  html.Close();
  html.Close();  // body
  html.Close();  // html
  html.Text("\n");
  record.Length = html.Offset();
  return html.Take();
}

std::vector<std::pair<std::string, std::string>> RenderPageParts(const TIWAppForm& form) {
  std::vector<std::pair<std::string, std::string>> parts;
  for (const auto& [id, write] :
       {std::pair{kDefaultPart, &WriteDefaultProxy}, std::pair{kStylePart, &WriteStyle}}) {
    THtmlWriter html;
    write(html, form);
    parts.emplace_back(id, html.Take());
  }
  return parts;
}

std::string RenderControls(const TIWAppForm& form, TRenderRecord& record,
                           const TRenderRecord* previous) {
  THtmlWriter html;
  html.Reserve(SizeLike(previous));
  WriteBody(html, form, record, previous, false);
  record.Length = html.Offset();
  return html.Take();
}

}  // namespace web
