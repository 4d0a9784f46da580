// Colours, fonts and style attributes of web controls. A TColor is the class library's colour
// number: blue in the high byte, red in the low one (16311509 is #D5E4F8); clNone means "as the
// style sheet says". TIWFont is the font sub-object of a control, streamed nested under "Font".
// TStyle builds the declarations of a style attribute.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Object.h"

namespace web {

using TColor = int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWebRed = 0x0000FF;

// Appends "#RRGGBB" for a colour number from 0 to 0xFFFFFF; returns false and appends nothing for
// clNone and any other value.
bool AppendCssColor(std::string& out, TColor color);

// The declarations of a style attribute ("left:4px;color:#FF0000;"), each ending in ';'. Values
// are the product's own (numbers, colours, sanitized font names); the element writer escapes the
// whole attribute.
class TStyle {
 public:
  TStyle& Declare(std::string_view property, std::string_view value);
  TStyle& Pixels(std::string_view property, int value);
  // Declares nothing for clNone or any other value that is no colour.
  TStyle& Color(std::string_view property, TColor color);
  TStyle& Append(const TStyle& other);

  const std::string& Text() const { return FText; }

 private:
  void StartDeclaration(std::string_view property);

  std::string FText;
};

class TIWFont : public rtl::TPersistent {
  RTL_CLASS(TIWFont)

 public:
  TIWFont() = default;

  // The family ("Tahoma"); empty inherits. Only letters, digits, blanks, '-' and '_' are kept
  // when rendered, so a name can never break out of the style.
  const std::string& GetName() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }
  // Points; 0 inherits.
  int GetSize() const { return FSize; }
  void SetSize(int value) { FSize = value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  bool GetBold() const { return FBold; }
  void SetBold(bool value) { FBold = value; }
  bool GetItalic() const { return FItalic; }
  void SetItalic(bool value) { FItalic = value; }
  bool GetUnderline() const { return FUnderline; }
  void SetUnderline(bool value) { FUnderline = value; }

  void Assign(const rtl::TPersistent* source) override;

  // Declares the settings that differ from "inherit".
  void AppendCss(TStyle& style) const;
  // The CSS `font` shorthand ("bold 10pt Tahoma"), for custom properties; empty when neither
  // size nor family is set.
  std::string Shorthand() const;

 private:
  std::string FName;
  int FSize = 0;
  TColor FColor = clNone;
  bool FBold = false;
  bool FItalic = false;
  bool FUnderline = false;
};

}  // namespace web

#pragma GCC visibility pop
