// The plain controls: label, button, edit, radio group and image. Texts are escaped when
// rendered, with the one exception the radio group's RawText setting asks for.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "platform/rtl/Events.h"
#include "platform/rtl/Strings.h"
#include "platform/web/Control.h"

namespace web {

// A text. ForControl names the control the label describes, which then takes the label as its
// accessible name.
class TIWLabel : public TIWControl {
  RTL_CLASS(TIWLabel)

 public:
  explicit TIWLabel(rtl::TComponent* AOwner);

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  TIWControl* GetForControl() const { return FForControl; }
  void SetForControl(TIWControl* value) { FForControl = value; }

  void Render(TRenderContext& context) const override;
  const TIWControl* NamedControl() const override { return FForControl; }

 protected:
  // The text shown; a data-aware label shows its column instead.
  virtual std::string DisplayCaption() const { return FCaption; }

 private:
  std::string FCaption;
  rtl::TComponentRef<TIWControl> FForControl{this};
};

// A push button that posts the page back. A click script of the form
// `return confirm("question");` asks the question in the browser and submits nothing when the
// user declines; the question travels in a data attribute that the framework's script reads, as
// the page runs no inline script. The form's default button (Default) is pressed by Enter in the
// form's text boxes, its confirmation asked as for a click.
class TIWButton : public TIWControl {
  RTL_CLASS(TIWButton)

 public:
  explicit TIWButton(rtl::TComponent* AOwner);

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  const std::string& GetClickScript() const { return FClickScript; }
  // Raises EWebError, leaving the script unchanged, for anything but an empty text or a
  // confirmation as above (single or double quotes, with JavaScript escapes).
  void SetClickScript(std::string value);
  // The question of the click script; empty when there is none.
  const std::string& GetConfirmation() const { return FConfirmation; }
  // Whether Enter in a text box of the form presses this button; when several buttons say so,
  // the first one (in creation order) that is shown and enabled.
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool value) { FDefault = value; }
  const rtl::TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(rtl::TNotifyEvent value) { FOnClick = std::move(value); }

  void Render(TRenderContext& context) const override;
  void FireEvent(std::string_view item, rtl::TStrings& params) override;

 private:
  std::string FCaption;
  std::string FClickScript;
  std::string FConfirmation;
  bool FDefault = false;
  rtl::TNotifyEvent FOnClick;
};

// The asynchronous events' handlers receive the submitted fields as name=value lines.
using TIWAsyncEvent = rtl::TEvent<rtl::TObject*, rtl::TStrings*>;

// A one-line text box. A password prompt masks the input and never sends its text to the
// browser. Not editable, it shows its text as a label; read-only, it shows a box that submits
// nothing. With OnAsyncKeyUp assigned, every key-up sends the page's values to the server without
// reloading the page.
class TIWEdit : public TIWControl {
  RTL_CLASS(TIWEdit)

 public:
  explicit TIWEdit(rtl::TComponent* AOwner);

  const std::string& GetText() const { return FText; }
  void SetText(std::string value) { FText = std::move(value); }
  bool GetPasswordPrompt() const { return FPasswordPrompt; }
  void SetPasswordPrompt(bool value) { FPasswordPrompt = value; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool GetEditable() const { return FEditable; }
  void SetEditable(bool value) { FEditable = value; }
  bool GetRequired() const { return FRequired; }
  void SetRequired(bool value) { FRequired = value; }
  // Characters; 0 for no limit.
  int GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(int value) { FMaxLength = value; }
  const TIWAsyncEvent& GetOnAsyncKeyUp() const { return FOnAsyncKeyUp; }
  void SetOnAsyncKeyUp(TIWAsyncEvent value) { FOnAsyncKeyUp = std::move(value); }

  void Render(TRenderContext& context) const override;
  bool AcceptsValue(std::string_view value) const override;
  void ApplyValue(const std::optional<std::string>& value) override;
  void FireEvent(std::string_view item, rtl::TStrings& params) override;
  bool HidesItsValue() const override { return FPasswordPrompt; }

 protected:
  // The text the box shows; a data-aware edit shows its column instead.
  virtual std::string DisplayText() const { return FText; }
  // Whether the browser may submit a value: editable, not read-only, enabled.
  virtual bool SubmitsValue(const TRenderContext& context) const;

 private:
  std::string FText;
  bool FPasswordPrompt = false;
  bool FReadOnly = false;
  bool FEditable = true;
  bool FRequired = false;
  int FMaxLength = 0;
  TIWAsyncEvent FOnAsyncKeyUp;
};

// A choice of one of several items, one under the other. Choosing an item posts the page back
// when OnClick is assigned; otherwise the choice travels with the next post-back. RawText renders
// the item texts as markup (they may hold images); otherwise they are escaped.
class TIWRadioGroup : public TIWControl {
  RTL_CLASS(TIWRadioGroup)

 public:
  explicit TIWRadioGroup(rtl::TComponent* AOwner);

  rtl::TStringList& GetItems() { return FItems; }
  const rtl::TStringList& GetItems() const { return FItems; }
  // -1 for no choice.
  int GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value) { FItemIndex = value; }
  bool GetRawText() const { return FRawText; }
  void SetRawText(bool value) { FRawText = value; }
  bool GetEditable() const { return FEditable; }
  void SetEditable(bool value) { FEditable = value; }
  const rtl::TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(rtl::TNotifyEvent value) { FOnClick = std::move(value); }

  void Render(TRenderContext& context) const override;
  bool AcceptsValue(std::string_view value) const override;
  void ApplyValue(const std::optional<std::string>& value) override;
  void FireEvent(std::string_view item, rtl::TStrings& params) override;

 private:
  rtl::TStringList FItems;
  int FItemIndex = -1;
  bool FRawText = false;
  bool FEditable = true;
  rtl::TNotifyEvent FOnClick;
};

// A picture by URL (usually one of the registered internal files).
class TIWImageFile : public TIWControl {
  RTL_CLASS(TIWImageFile)

 public:
  explicit TIWImageFile(rtl::TComponent* AOwner);

  const std::string& GetURL() const { return FURL; }
  void SetURL(std::string value) { FURL = std::move(value); }
  // The text that stands for the picture; empty marks it as decoration.
  const std::string& GetAltText() const { return FAltText; }
  void SetAltText(std::string value) { FAltText = std::move(value); }

  void Render(TRenderContext& context) const override;

 private:
  std::string FURL;
  std::string FAltText;
};

}  // namespace web

#pragma GCC visibility pop
