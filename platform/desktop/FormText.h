// A form drawn as text, for presenters without a screen: a frame with the caption, and each shown
// control at its place on a grid of one character per 8 x 16 pixels, in creation order (a later
// control is drawn over an earlier one). The control that has the keyboard is marked with '>'.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/Forms.h"

namespace desktop {

inline constexpr int kPixelsPerColumn = 8;
inline constexpr int kPixelsPerRow = 16;

// The lines of the drawing; `focused` may be null.
std::vector<std::string> DrawForm(const TForm& form, const TControl* focused);

}  // namespace desktop
