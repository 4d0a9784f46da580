// Control behaviour that a presenter's input reaches: clicks, typing, choices, and the bitmap a
// picture reads from the loaded modules' resources.
#include "platform/desktop/Controls.h"

#include "platform/desktop/Forms.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Resources.h"

namespace desktop {
namespace {

int32_t ReadInt32(std::span<const unsigned char> data, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(data[offset + i]) << (8 * i);
  }
  return static_cast<int32_t>(value);
}

}  // namespace

const rtl::TClassInfo& TFont::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TFont, rtl::TPersistent>("TFont")
                                          .Property("Name", &TFont::FName)
                                          .Default("Tahoma")
                                          .Property("Height", &TFont::FHeight)
                                          .Default(11)
                                          .Property("Color", &TFont::FColor)
                                          .Default(clBlack)
                                          .Property("Bold", &TFont::FBold)
                                          .Default(false)
                                          .Property("Underline", &TFont::FUnderline)
                                          .Default(false);
  return info;
}

TControl::TControl(rtl::TComponent* AOwner) : TComponent(AOwner) {}

TForm* TControl::GetForm() const {
  return dynamic_cast<TForm*>(GetOwner());
}

const rtl::TClassInfo& TControl::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TControl, rtl::TComponent>("TControl")
          .Property("Left", &TControl::FLeft)
          .Default(0)
          .Property("Top", &TControl::FTop)
          .Default(0)
          .Property("Width", &TControl::FWidth)
          .Default(0)
          .Property("Height", &TControl::FHeight)
          .Default(0)
          .Property("Visible", &TControl::FVisible)
          .Default(true)
          .Property("Enabled", &TControl::FEnabled)
          .Default(true)
          .Property("Caption", &TControl::FCaption)
          .SubObject("Font", [](const TControl& c) { return &c.FFont; });
  return info;
}

void TLabel::Click() {
  FOnClick(this);
}

const rtl::TClassInfo& TLabel::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TLabel, TControl>("TLabel")
                                          .Property("WordWrap", &TLabel::FWordWrap)
                                          .Default(false)
                                          .Event("OnClick", &TLabel::FOnClick);
  return info;
}

TLinkLabel::TLinkLabel(rtl::TComponent* AOwner) : TLabel(AOwner) {
  GetFont()->SetColor(clBlue);
  GetFont()->SetUnderline(true);
}

const rtl::TClassInfo& TLinkLabel::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TLinkLabel, TLabel>("TLinkLabel");
  return info;
}

void TButton::Click() {
  FOnClick(this);
  if (FModalResult != mrNone) {
    if (TForm* form = GetForm()) {
      form->SetModalResult(FModalResult);
    }
  }
}

const rtl::TClassInfo& TButton::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TButton, TControl>("TButton")
                                          .Property("Default", &TButton::FDefault)
                                          .Default(false)
                                          .Property("Cancel", &TButton::FCancel)
                                          .Default(false)
                                          .Property("ModalResult", &TButton::FModalResult)
                                          .Default(mrNone)
                                          .Event("OnClick", &TButton::FOnClick);
  return info;
}

void TEdit::SetText(std::string value) {
  if (value == FText) {
    return;
  }
  FText = std::move(value);
  FOnChange(this);
}

const rtl::TClassInfo& TEdit::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TEdit, TControl>("TEdit")
                                          .Property("Text", &TEdit::GetText, &TEdit::SetText)
                                          .Event("OnChange", &TEdit::FOnChange);
  return info;
}

void TRadioGroup::SetItemIndex(int value) {
  if (value < -1 || value >= FItems.Count()) {
    throw rtl::EListError("Radio group " + GetName() + " has no item " + std::to_string(value));
  }
  FItemIndex = value;
}

void TRadioGroup::Choose(int index) {
  SetItemIndex(index);
  FOnClick(this);
}

const rtl::TClassInfo& TRadioGroup::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TRadioGroup, TControl>("TRadioGroup")
          .SubObject("Items", [](const TRadioGroup& r) { return &r.FItems; })
          .Property("ItemIndex", &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex)
          .Default(-1)
          .Event("OnClick", &TRadioGroup::FOnClick);
  return info;
}

const rtl::TClassInfo& TBevel::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TBevel, TControl>("TBevel")
                                          .Property("Shape", &TBevel::FShape)
                                          .Default(TBevelShape::bsBox);
  return info;
}

void TBitmap::LoadFromResourceName(const std::string& name) {
  const std::optional<rtl::TResource> resource = rtl::FindResource(name);
  if (!resource || resource->Kind != rtl::TResourceKind::Bitmap) {
    throw rtl::Exception("No loaded module has a bitmap named " + name);
  }
  // A module's bitmap starts with its 40-byte information header: size, width, height, planes,
  // bits per pixel.
  const std::span<const unsigned char> data = resource->Data;
  if (data.size() < 40 || ReadInt32(data, 0) != 40) {
    throw rtl::Exception("The resource " + name + " is not a bitmap");
  }
  const int width = ReadInt32(data, 4);
  const int height = ReadInt32(data, 8);
  if (width <= 0 || height == 0) {
    throw rtl::Exception("The bitmap " + name + " has no pixels");
  }
  FResourceName = name;
  FWidth = width;
  FHeight = height < 0 ? -height : height;
  FBitsPerPixel = data[14] | (data[15] << 8);
}

void TBitmap::SetResourceName(const std::string& value) {
  LoadFromResourceName(value);
}

const rtl::TClassInfo& TBitmap::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TBitmap, rtl::TPersistent>("TBitmap").Property(
          "ResourceName", &TBitmap::GetResourceName, &TBitmap::SetResourceName);
  return info;
}

const rtl::TClassInfo& TImage::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TImage, TControl>("TImage").SubObject(
      "Picture", [](const TImage& i) { return &i.FPicture; });
  return info;
}

}  // namespace desktop
