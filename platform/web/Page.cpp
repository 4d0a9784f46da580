// The page document.
#include "platform/web/Page.h"

#include "platform/web/Control.h"
#include "platform/web/Form.h"
#include "platform/web/Layout.h"

namespace web {
namespace {

void WriteHidden(THtmlWriter& html, std::string_view name, std::string_view value) {
  html.Open("input");
  html.Attribute("type", "hidden");
  html.Attribute("name", name);
  html.Attribute("value", value);
  html.Close();
}

void WriteHead(THtmlWriter& html, const TIWAppForm& form) {
  html.Open("head");
  html.Open("meta");
  html.Attribute("charset", "utf-8");
  html.Close();
  html.Open("title");
  html.Text(form.GetTitle());
  html.Close();
  html.Open("link");
  html.Attribute("rel", "stylesheet");
  html.Attribute("href", kStyleSheetURL);
  html.Close();
  html.Open("script");
  html.Attribute("src", kScriptURL);
  html.Flag("defer");
  html.Close();
  html.Close();
}

void WriteBody(THtmlWriter& html, const TIWAppForm& form, TRenderRecord& record) {
  TRenderContext context(form, form.GetLayoutMgr(), html, record);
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

}  // namespace

std::string RenderDocument(const TIWAppForm& form, const std::string& token,
                           const std::string& message, TRenderRecord& record) {
  THtmlWriter html;
  html.Reserve(4096);
  html.Doctype();
  html.Open("html");
  html.Attribute("lang", "en");
  WriteHead(html, form);
  html.Text("\n");
  html.Open("body");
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
  // Enter in a text box submits through the first submit button; a disabled one stops that
  // from clicking a real button.
  html.Open("button");
  html.Attribute("type", "submit");
  html.Attribute("class", "iw-default");
  html.Flag("disabled");
  html.Flag("hidden");
  html.Attribute("tabindex", -1);
  html.Attribute("aria-hidden", "true");
  html.Close();
  html.Open("div");
  html.Attribute("id", "IW_Error");
  html.Attribute("class", "iw-error");
  html.Attribute("role", "alert");
  html.Flag("hidden", message.empty());
  html.Text(message);
  html.Close();
  html.Text("\n");
  WriteBody(html, form, record);
  html.Close();  // form
  html.Open("div");
  html.Attribute("class", "iw-lock");
  html.Attribute("aria-hidden", "true");
  html.Close();
  html.Close();  // body
  html.Close();  // html
  html.Text("\n");
  return html.Take();
}

std::string RenderControls(const TIWAppForm& form, TRenderRecord& record) {
  THtmlWriter html;
  WriteBody(html, form, record);
  return html.Take();
}

}  // namespace web
