// The controls of desktop forms, run headless: every control keeps its settings and behaviour
// (captions, fonts, click handlers, typed text, choices) and a presenter (Presenter.h) shows the
// form and delivers a person's input to them. Controls are owned by their form and stand on it at
// their design coordinates, in the order they were created; that order is also the focus order.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <string>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Strings.h"

namespace desktop {

class TForm;

// The class library's colour number: blue in the high byte, red in the low one.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clBtnFace = 0xF0F0F0;

// Modal results: what ends ShowModal. 0 keeps the form shown.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

class TFont : public rtl::TPersistent {
  RTL_CLASS(TFont)

 public:
  const std::string& GetName() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }
  // Pixels.
  int GetHeight() const { return FHeight; }
  void SetHeight(int value) { FHeight = value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  bool GetBold() const { return FBold; }
  void SetBold(bool value) { FBold = value; }
  bool GetUnderline() const { return FUnderline; }
  void SetUnderline(bool value) { FUnderline = value; }

 private:
  std::string FName = "Tahoma";
  int FHeight = 11;
  TColor FColor = clBlack;
  bool FBold = false;
  bool FUnderline = false;
};

class TControl : public rtl::TComponent {
  RTL_CLASS(TControl)

 public:
  explicit TControl(rtl::TComponent* AOwner);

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
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  TFont* GetFont() { return &FFont; }
  const TFont* GetFont() const { return &FFont; }

  // Whether a person can reach the control with the keyboard: shown, enabled and of a kind that
  // takes input.
  bool CanFocus() const { return FVisible && FEnabled && TakesInput(); }
  // The form the control stands on; null before it is owned by one.
  TForm* GetForm() const;

 protected:
  virtual bool TakesInput() const { return false; }

 private:
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  std::string FCaption;
  TFont FFont;
};

class TLabel : public TControl {
  RTL_CLASS(TLabel)

 public:
  using TControl::TControl;
  // A word-wrapped caption breaks at blanks into lines of the label's width, as many as its
  // height holds; otherwise it is one line.
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value) { FWordWrap = value; }
  const rtl::TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(rtl::TNotifyEvent value) { FOnClick = std::move(value); }
  // Runs the click handler, as a click on the label does.
  void Click();

 private:
  bool FWordWrap = false;
  rtl::TNotifyEvent FOnClick;
};

// A label that stands for an address: blue, underlined, and reached with the keyboard.
class TLinkLabel : public TLabel {
  RTL_CLASS(TLinkLabel)

 public:
  explicit TLinkLabel(rtl::TComponent* AOwner);

 protected:
  bool TakesInput() const override { return true; }
};

class TButton : public TControl {
  RTL_CLASS(TButton)

 public:
  using TControl::TControl;
  // Enter presses the default button; Esc the cancel button.
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool value) { FDefault = value; }
  bool GetCancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  // Given to the form by a click, which ends its ShowModal; mrNone leaves it shown.
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }
  const rtl::TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(rtl::TNotifyEvent value) { FOnClick = std::move(value); }

  // Runs the click handler, then gives the form the button's modal result.
  void Click();

 protected:
  bool TakesInput() const override { return true; }

 private:
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
  rtl::TNotifyEvent FOnClick;
};

class TEdit : public TControl {
  RTL_CLASS(TEdit)

 public:
  using TControl::TControl;
  const std::string& GetText() const { return FText; }
  // Runs OnChange when the text changes.
  void SetText(std::string value);
  const rtl::TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(rtl::TNotifyEvent value) { FOnChange = std::move(value); }

 protected:
  bool TakesInput() const override { return true; }

 private:
  std::string FText;
  rtl::TNotifyEvent FOnChange;
};

// A captioned column of choices, one of which (or none, -1) is chosen.
class TRadioGroup : public TControl {
  RTL_CLASS(TRadioGroup)

 public:
  using TControl::TControl;
  rtl::TStringList* GetItems() { return &FItems; }
  const rtl::TStringList* GetItems() const { return &FItems; }
  int GetItemIndex() const { return FItemIndex; }
  // Raises rtl::EListError for an index outside -1 to the last item.
  void SetItemIndex(int value);
  const rtl::TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(rtl::TNotifyEvent value) { FOnClick = std::move(value); }
  // Chooses item `index` as a click on it does: sets ItemIndex and runs OnClick.
  void Choose(int index);

 protected:
  bool TakesInput() const override { return FItems.Count() > 0; }

 private:
  rtl::TStringList FItems;
  int FItemIndex = -1;
  rtl::TNotifyEvent FOnClick;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };
RTL_ENUM(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine")

class TBevel : public TControl {
  RTL_CLASS(TBevel)

 public:
  using TControl::TControl;
  TBevelShape GetShape() const { return FShape; }
  void SetShape(TBevelShape value) { FShape = value; }

 private:
  TBevelShape FShape = TBevelShape::bsBox;
};

// A device-independent bitmap read from a Bitmap resource of a loaded module.
class TBitmap : public rtl::TPersistent {
  RTL_CLASS(TBitmap)

 public:
  // Reads the bitmap resource `name`; raises rtl::Exception when no loaded module has a bitmap of
  // that name or its header is not one of a bitmap. The bitmap is unchanged then.
  void LoadFromResourceName(const std::string& name);
  const std::string& GetResourceName() const { return FResourceName; }
  void SetResourceName(const std::string& value);
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  int GetBitsPerPixel() const { return FBitsPerPixel; }
  bool Empty() const { return FWidth == 0; }

 private:
  std::string FResourceName;
  int FWidth = 0;
  int FHeight = 0;
  int FBitsPerPixel = 0;
};

// A picture: shows the upper left Width x Height pixels of its bitmap.
class TImage : public TControl {
  RTL_CLASS(TImage)

 public:
  using TControl::TControl;
  TBitmap* GetPicture() { return &FPicture; }
  const TBitmap* GetPicture() const { return &FPicture; }

 private:
  TBitmap FPicture;
};

}  // namespace desktop

#pragma GCC visibility pop
