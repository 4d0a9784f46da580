// Rendering and post-back behaviour of the plain controls.
#include "platform/web/StdControls.h"

#include <algorithm>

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

TStyle FontStyle(const TIWControl& control) {
  TStyle style;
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
  context.OpenControl("span", *this, "iw-label", FontStyle(*this));
  context.Html().Text(DisplayCaption());
  context.Html().Close();
}

// --- TIWButton ----------------------------------------------------------------------------------

const rtl::TClassInfo& TIWButton::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWButton, TIWControl>("TIWButton")
          .Property("Caption", &TIWButton::FCaption)
          .Property("ClickScript", &TIWButton::GetClickScript, &TIWButton::SetClickScript)
          .Property("Default", &TIWButton::FDefault)
          .Default(false)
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
  THtmlWriter& html = context.Html();
  context.OpenControl("button", *this, "iw-button", FontStyle(*this));
  html.Attribute("type", "submit");
  html.Attribute("name", "IW_Event");
  html.Attribute("value", GetName());
  html.Flag("disabled", !enabled);
  if (!FConfirmation.empty()) {
    html.Attribute("data-confirm", FConfirmation);
  }
  html.Text(FCaption);
  html.Close();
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
  THtmlWriter& html = context.Html();
  if (!FEditable) {
    context.OpenControl("span", *this, "iw-edit iw-static", FontStyle(*this));
    if (!FPasswordPrompt) {
      html.Text(DisplayText());
    }
    html.Close();
    return;
  }
  const bool enabled = context.IsEnabled(*this);
  const bool submits = SubmitsValue(context);
  const bool async = enabled && FOnAsyncKeyUp.Assigned();
  context.OpenControl("input", *this, "iw-edit", FontStyle(*this));
  html.Attribute("type", FPasswordPrompt ? "password" : "text");
  if (submits) {
    html.Attribute("name", GetName());
  }
  // A password never travels back to the browser.
  const std::string value = FPasswordPrompt ? std::string() : DisplayText();
  if (!FPasswordPrompt) {
    html.Attribute("value", value);
  }
  if (FMaxLength > 0) {
    html.Attribute("maxlength", FMaxLength);
  }
  html.Flag("readonly", FReadOnly);
  html.Flag("disabled", !enabled);
  html.Flag("required", FRequired);
  html.Flag("autofocus", submits && context.ClaimFocus());
  if (async) {
    html.Attribute("data-async", "keyup");
  }
  context.AccessibleName(*this);
  html.Close();
  context.Record(*this,
                 {.Actionable = async, .TakesValue = submits, .Async = async, .Value = value});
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
  THtmlWriter& html = context.Html();
  context.OpenControl("div", *this, "iw-radio", FontStyle(*this));
  html.Attribute("role", "radiogroup");
  context.AccessibleName(*this);
  if (!active) {
    html.Attribute("aria-disabled", "true");
  }
  html.Flag("data-submit", active && FOnClick.Assigned());
  // The focus goes to the chosen item, as the arrow keys move from there.
  const int focused =
      active && FItems.Count() > 0 && context.ClaimFocus() ? std::max(FItemIndex, 0) : -1;
  for (int i = 0; i < FItems.Count(); ++i) {
    html.Open("label");
    html.Attribute("class", "iw-radio-item");
    html.Open("input");
    html.Attribute("type", "radio");
    html.Attribute("name", GetName());
    html.Attribute("value", i);
    html.Flag("checked", i == FItemIndex);
    html.Flag("disabled", !active);
    html.Flag("autofocus", i == focused);
    html.Close();
    html.Text(" ");
    if (FRawText) {
      html.Raw(FItems[i]);  // markup by contract
    } else {
      html.Text(FItems[i]);
    }
    html.Close();
  }
  html.Close();
  const bool chosen = FItemIndex >= 0 && FItemIndex < FItems.Count();
  context.Record(*this,
                 {.Actionable = active,
                  .TakesValue = active,
                  .Value = chosen ? std::optional(std::to_string(FItemIndex)) : std::nullopt});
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
  THtmlWriter& html = context.Html();
  context.OpenControl("img", *this, "iw-image", TStyle());
  html.Attribute("src", FURL);
  html.Attribute("alt", FAltText);
  html.Close();
}

}  // namespace web
