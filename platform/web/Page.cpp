// The page document.
#include "platform/web/Page.h"

#include "platform/web/Control.h"
#include "platform/web/Form.h"
#include "platform/web/Html.h"
#include "platform/web/Layout.h"

namespace web {
namespace {

void AppendHidden(std::string& out, std::string_view name, std::string_view value) {
  out += "<input type=\"hidden\" name=\"";
  out += name;
  out += "\" value=\"";
  AppendEscaped(out, value);
  out += "\">";
}

void AppendBody(std::string& out, const TIWAppForm& form, TRenderRecord& record) {
  TRenderContext context(form, form.GetLayoutMgr(), out, record);
  std::string style = "position:relative;";
  if (form.GetWidth() > 0) {
    style += "width:";
    AppendNumber(style, form.GetWidth());
    style += "px;";
  }
  if (form.GetHeight() > 0) {
    style += "min-height:";
    AppendNumber(style, form.GetHeight());
    style += "px;";
  }
  context.AppendContainerStyle(style);
  out += "<div class=\"iw-body\" style=\"";
  AppendEscaped(out, style);
  out += "\">";
  context.RenderChildren(nullptr);
  out += "</div>";
}

}  // namespace

std::string RenderDocument(const TIWAppForm& form, const std::string& token,
                           const std::string& message, TRenderRecord& record) {
  std::string out;
  out.reserve(4096);
  out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>";
  AppendEscaped(out, form.GetTitle());
  out += "</title><link rel=\"stylesheet\" href=\"";
  out += kStyleSheetURL;
  out += "\"><script src=\"";
  out += kScriptURL;
  out += "\" defer></script></head>\n<body";
  out += form.GetLockUntilLoaded() ? " class=\"iw-loading\">" : ">";
  out += "<form id=\"IW_Form\" class=\"iw-form\" method=\"post\" action=\"/\"";
  out += form.GetLockOnSubmit() ? " data-lock>" : ">";
  AppendHidden(out, "IW_FormId", std::to_string(record.FormInstance));
  AppendHidden(out, "IW_Seq", std::to_string(record.Sequence));
  AppendHidden(out, "IW_Token", token);
  AppendHidden(out, "IW_Event", "");
  AppendHidden(out, "IW_Item", "");
  // Enter in a text box submits through the first submit button; a disabled one stops that
  // from clicking a real button.
  out +=
      "<button type=\"submit\" class=\"iw-default\" disabled hidden tabindex=\"-1\" "
      "aria-hidden=\"true\"></button>";
  out += "<div id=\"IW_Error\" class=\"iw-error\" role=\"alert\"";
  out += message.empty() ? " hidden>" : ">";
  AppendEscaped(out, message);
  out += "</div>\n";
  AppendBody(out, form, record);
  out += "</form><div class=\"iw-lock\" aria-hidden=\"true\"></div></body></html>\n";
  return out;
}

std::string RenderControls(const TIWAppForm& form, TRenderRecord& record) {
  std::string out;
  AppendBody(out, form, record);
  return out;
}

}  // namespace web
