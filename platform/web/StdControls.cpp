// Rendering and post-back behaviour of the plain controls.
#include "platform/web/StdControls.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Html.h"
#include "platform/web/Request.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r')) {
    text.remove_prefix(1);
  }
}

bool SkipWord(std::string_view& text, std::string_view word) {
  SkipBlanks(text);
  if (text.substr(0, word.size()) != word) {
    return false;
  }
  text.remove_prefix(word.size());
  return true;
}

// Decodes a JavaScript string literal at the start of `text`; nullopt when it is not one.
std::optional<std::string> ReadStringLiteral(std::string_view& text) {
  SkipBlanks(text);
  if (text.empty() || (text.front() != '"' && text.front() != '\'')) {
    return std::nullopt;
  }
  const char quote = text.front();
  text.remove_prefix(1);
  std::string out;
  while (!text.empty() && text.front() != quote) {
    char c = text.front();
    text.remove_prefix(1);
    if (c != '\\') {
      out += c;
      continue;
    }
    if (text.empty()) {
      return std::nullopt;
    }
    c = text.front();
    text.remove_prefix(1);
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'u': {
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
          const char h = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : 'x';
          const int digit = (h >= '0' && h <= '9')   ? h - '0'
                            : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                            : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                     : -1;
          if (digit < 0) {
            return std::nullopt;
          }
          code = code * 16 + static_cast<uint32_t>(digit);
        }
        text.remove_prefix(4);
        AppendUtf8(out, code);
        break;
      }
      default:
        out += c;  // \" \' \\ and the other characters that stand for themselves
    }
  }
  if (text.empty()) {
    return std::nullopt;
  }
  text.remove_prefix(1);
  return out;
}

// The question of `return confirm("...");`, or nullopt for any other script.
std::optional<std::string> ConfirmationOf(std::string_view script) {
  if (!SkipWord(script, "return") || !SkipWord(script, "confirm") || !SkipWord(script, "(")) {
    return std::nullopt;
  }
  auto question = ReadStringLiteral(script);
  if (!question || !SkipWord(script, ")")) {
    return std::nullopt;
  }
  SkipWord(script, ";");
  SkipBlanks(script);
  return script.empty() ? question : std::nullopt;
}

size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

std::string FontStyle(const TIWControl& control) {
  std::string style;
  control.GetFont().AppendCss(style);
  return style;
}

}  // namespace

// --- TIWLabel -----------------------------------------------------------------------------------

const rtl::TClassInfo& TIWLabel::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWLabel, TIWControl>("TIWLabel")
          .Property("Caption", &TIWLabel::FCaption)
          .Reference("ForControl", &TIWLabel::GetForControl, &TIWLabel::SetForControl);
  return info;
}

TIWLabel::TIWLabel(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

void TIWLabel::Render(TRenderContext& context) const {
  context.OpenElement("span", *this, "iw-label", FontStyle(*this));
  std::string& out = context.Out();
  out += '>';
  AppendEscaped(out, DisplayCaption());
  out += "</span>";
}

void TIWLabel::Notification(rtl::TComponent* component, rtl::TOperation operation) {
  TIWControl::Notification(component, operation);
  if (operation == rtl::TOperation::opRemove && component == FForControl) {
    FForControl = nullptr;
  }
}

// --- TIWButton ----------------------------------------------------------------------------------

const rtl::TClassInfo& TIWButton::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWButton, TIWControl>("TIWButton")
          .Property("Caption", &TIWButton::FCaption)
          .Property("ClickScript", &TIWButton::GetClickScript, &TIWButton::SetClickScript)
          .Event("OnClick", &TIWButton::FOnClick);
  return info;
}

TIWButton::TIWButton(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

void TIWButton::SetClickScript(std::string value) {
  std::string confirmation;
  if (!value.empty()) {
    auto question = ConfirmationOf(value);
    if (!question) {
      throw EWebError("The click script of " + GetName() +
                      " must have the form return confirm(\"question\");");
    }
    confirmation = std::move(*question);
  }
  FClickScript = std::move(value);
  FConfirmation = std::move(confirmation);
}

void TIWButton::Render(TRenderContext& context) const {
  const bool enabled = context.IsEnabled(*this);
  context.OpenElement("button", *this, "iw-button", FontStyle(*this));
  std::string& out = context.Out();
  out += " type=\"submit\" name=\"IW_Event\" value=\"";
  AppendEscaped(out, GetName());
  out += '"';
  if (!enabled) {
    out += " disabled";
  }
  if (!FConfirmation.empty()) {
    out += " data-confirm=\"";
    AppendEscaped(out, FConfirmation);
    out += '"';
  }
  out += '>';
  AppendEscaped(out, FCaption);
  out += "</button>";
  context.Record(*this, {.Actionable = enabled});
}

void TIWButton::FireEvent(std::string_view /*item*/, rtl::TStrings& /*params*/) {
  FOnClick(this);
}

// --- TIWEdit ------------------------------------------------------------------------------------

const rtl::TClassInfo& TIWEdit::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TIWEdit, TIWControl>("TIWEdit")
                                          .Property("Text", &TIWEdit::FText)
                                          .Property("PasswordPrompt", &TIWEdit::FPasswordPrompt)
                                          .Default(false)
                                          .Property("ReadOnly", &TIWEdit::FReadOnly)
                                          .Default(false)
                                          .Property("Editable", &TIWEdit::FEditable)
                                          .Default(true)
                                          .Property("Required", &TIWEdit::FRequired)
                                          .Default(false)
                                          .Property("MaxLength", &TIWEdit::FMaxLength)
                                          .Default(0)
                                          .Event("OnAsyncKeyUp", &TIWEdit::FOnAsyncKeyUp);
  return info;
}

TIWEdit::TIWEdit(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

bool TIWEdit::SubmitsValue(const TRenderContext& context) const {
  return FEditable && !FReadOnly && context.IsEnabled(*this);
}

void TIWEdit::Render(TRenderContext& context) const {
  std::string& out = context.Out();
  if (!FEditable) {
    context.OpenElement("span", *this, "iw-edit iw-static", FontStyle(*this));
    out += '>';
    if (!FPasswordPrompt) {
      AppendEscaped(out, DisplayText());
    }
    out += "</span>";
    return;
  }
  const bool enabled = context.IsEnabled(*this);
  const bool submits = SubmitsValue(context);
  const bool async = enabled && FOnAsyncKeyUp.Assigned();
  context.OpenElement("input", *this, "iw-edit", FontStyle(*this));
  out += FPasswordPrompt ? " type=\"password\"" : " type=\"text\"";
  if (submits) {
    out += " name=\"";
    AppendEscaped(out, GetName());
    out += '"';
  }
  if (!FPasswordPrompt) {  // a password never travels back to the browser
    out += " value=\"";
    AppendEscaped(out, DisplayText());
    out += '"';
  }
  if (FMaxLength > 0) {
    out += " maxlength=\"";
    AppendNumber(out, FMaxLength);
    out += '"';
  }
  out += FReadOnly ? " readonly" : "";
  out += enabled ? "" : " disabled";
  out += FRequired ? " required" : "";
  out += async ? " data-async=\"keyup\"" : "";
  context.AppendAccessibleName(*this);
  out += '>';
  context.Record(*this, {.Actionable = async, .TakesValue = submits, .Async = async});
}

bool TIWEdit::AcceptsValue(std::string_view value) const {
  return FMaxLength <= 0 || CodePoints(value) <= static_cast<size_t>(FMaxLength);
}

void TIWEdit::ApplyValue(const std::optional<std::string>& value) {
  if (value) {
    FText = *value;
  }
}

void TIWEdit::FireEvent(std::string_view /*item*/, rtl::TStrings& params) {
  FOnAsyncKeyUp(this, &params);
}

// --- TIWRadioGroup ------------------------------------------------------------------------------

const rtl::TClassInfo& TIWRadioGroup::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWRadioGroup, TIWControl>("TIWRadioGroup")
          .SubObject("Items", [](const TIWRadioGroup& r) { return &r.FItems; })
          .Property("ItemIndex", &TIWRadioGroup::FItemIndex)
          .Default(-1)
          .Property("RawText", &TIWRadioGroup::FRawText)
          .Default(false)
          .Property("Editable", &TIWRadioGroup::FEditable)
          .Default(true)
          .Event("OnClick", &TIWRadioGroup::FOnClick);
  return info;
}

TIWRadioGroup::TIWRadioGroup(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

void TIWRadioGroup::Render(TRenderContext& context) const {
  const bool active = FEditable && context.IsEnabled(*this);
  std::string& out = context.Out();
  context.OpenElement("div", *this, "iw-radio", FontStyle(*this));
  out += " role=\"radiogroup\"";
  context.AppendAccessibleName(*this);
  if (!active) {
    out += " aria-disabled=\"true\"";
  }
  if (active && FOnClick.Assigned()) {
    out += " data-submit";
  }
  out += '>';
  for (int i = 0; i < FItems.Count(); ++i) {
    out += "<label class=\"iw-radio-item\"><input type=\"radio\" name=\"";
    AppendEscaped(out, GetName());
    out += "\" value=\"";
    AppendNumber(out, i);
    out += '"';
    out += i == FItemIndex ? " checked" : "";
    out += active ? "" : " disabled";
    out += "> ";
    if (FRawText) {
      out += FItems[i];  // markup by contract
    } else {
      AppendEscaped(out, FItems[i]);
    }
    out += "</label>";
  }
  out += "</div>";
  context.Record(*this, {.Actionable = active, .TakesValue = active});
}

bool TIWRadioGroup::AcceptsValue(std::string_view value) const {
  int index = 0;
  return ParseIndex(value, FItems.Count(), index);
}

void TIWRadioGroup::ApplyValue(const std::optional<std::string>& value) {
  int index = 0;
  if (value && ParseIndex(*value, FItems.Count(), index)) {
    FItemIndex = index;
  }
}

void TIWRadioGroup::FireEvent(std::string_view /*item*/, rtl::TStrings& /*params*/) {
  FOnClick(this);
}

// --- TIWImageFile -------------------------------------------------------------------------------

const rtl::TClassInfo& TIWImageFile::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TIWImageFile, TIWControl>("TIWImageFile")
                                          .Property("URL", &TIWImageFile::FURL)
                                          .Property("AltText", &TIWImageFile::FAltText);
  return info;
}

TIWImageFile::TIWImageFile(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

void TIWImageFile::Render(TRenderContext& context) const {
  context.OpenElement("img", *this, "iw-image", "");
  std::string& out = context.Out();
  out += " src=\"";
  AppendEscaped(out, FURL);
  out += "\" alt=\"";
  AppendEscaped(out, FAltText);
  out += "\">";
}

}  // namespace web
