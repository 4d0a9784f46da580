// Colour numbers as CSS and the font sub-object.
#include "platform/web/Graphics.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Html.h"

namespace web {
namespace {

std::string SafeFamily(const std::string& name) {
  std::string out;
  for (const char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
        c == '-' || c == '_') {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool AppendCssColor(std::string& out, TColor color) {
  if (color < 0 || color > 0xFFFFFF) {
    return false;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto value = static_cast<uint32_t>(color);
  const uint32_t red = value & 0xFF, green = (value >> 8) & 0xFF, blue = (value >> 16) & 0xFF;
  out += '#';
  for (const uint32_t part : {red, green, blue}) {
    out += kHex[part >> 4];
    out += kHex[part & 0xF];
  }
  return true;
}

namespace {

// Room for a control's usual placement and font at once, so that a style is not grown step by
// step.
constexpr size_t kStyleRoom = 96;

}  // namespace

TStyle& TStyle::Declare(std::string_view property, std::string_view value) {
  StartDeclaration(property);
  FText += value;
  FText += ';';
  return *this;
}

TStyle& TStyle::Pixels(std::string_view property, int value) {
  StartDeclaration(property);
  AppendNumber(FText, value);
  FText += "px;";
  return *this;
}

TStyle& TStyle::Color(std::string_view property, TColor color) {
  const size_t start = FText.size();
  StartDeclaration(property);
  if (AppendCssColor(FText, color)) {
    FText += ';';
  } else {
    FText.resize(start);  // no colour: nothing declared
  }
  return *this;
}

void TStyle::StartDeclaration(std::string_view property) {
  if (FText.capacity() < kStyleRoom) {
    FText.reserve(kStyleRoom);
  }
  FText += property;
  FText += ':';
}

TStyle& TStyle::Append(const TStyle& other) {
  FText += other.FText;
  return *this;
}

const rtl::TClassInfo& TIWFont::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TIWFont, rtl::TPersistent>("TIWFont")
                                          .Property("Name", &TIWFont::FName)
                                          .Property("Size", &TIWFont::FSize)
                                          .Default(0)
                                          .Property("Color", &TIWFont::FColor)
                                          .Default(clNone)
                                          .Property("Bold", &TIWFont::FBold)
                                          .Default(false)
                                          .Property("Italic", &TIWFont::FItalic)
                                          .Default(false)
                                          .Property("Underline", &TIWFont::FUnderline)
                                          .Default(false);
  return info;
}

void TIWFont::Assign(const rtl::TPersistent* source) {
  const auto* font = dynamic_cast<const TIWFont*>(source);
  if (font == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  FName = font->FName;
  FSize = font->FSize;
  FColor = font->FColor;
  FBold = font->FBold;
  FItalic = font->FItalic;
  FUnderline = font->FUnderline;
}

void TIWFont::AppendCss(TStyle& style) const {
  if (const std::string family = SafeFamily(FName); !family.empty()) {
    style.Declare("font-family", "'" + family + "',sans-serif");
  }
  if (FSize > 0) {
    style.Declare("font-size", std::to_string(FSize) + "pt");
  }
  if (FBold) {
    style.Declare("font-weight", "bold");
  }
  if (FItalic) {
    style.Declare("font-style", "italic");
  }
  if (FUnderline) {
    style.Declare("text-decoration", "underline");
  }
  style.Color("color", FColor);
}

std::string TIWFont::Shorthand() const {
  const std::string family = SafeFamily(FName);
  if (family.empty() && FSize <= 0) {
    return {};
  }
  std::string out;
  if (FItalic) {
    out += "italic ";
  }
  if (FBold) {
    out += "bold ";
  }
  out += FSize > 0 ? std::to_string(FSize) + "pt " : "10pt ";
  out += family.empty() ? "sans-serif" : "'" + family + "',sans-serif";
  return out;
}

}  // namespace web
