// A form drawn as text, for presenters without a screen: a frame with the caption, and each shown
// control at its place on a grid of one character per 8 x 16 pixels, in creation order (a later
// control is drawn over an earlier one). The control that has the keyboard is marked with '>'.
// A button that cannot be pressed has dashes inside its brackets ("[-OK-]", beside "[ OK ]"), and
// on a terminal every disabled control is dimmed.
// Text is never cut: the grid widens past the form to what the controls write, up to a given
// width, and a line that still does not fit goes on in rows added below it.
#pragma once
#pragma GCC visibility push(default)

#include <limits>
#include <string>
#include <vector>

#include "platform/desktop/Forms.h"

namespace desktop {

inline constexpr int kPixelsPerColumn = 8;
inline constexpr int kPixelsPerRow = 16;

// Plain text, or text with the terminal's escape sequences for dimming.
enum class TDrawingStyle { Plain, Terminal };

// The lines of the drawing; `focused` may be null. `maxColumns` bounds how far the grid widens
// past the form (inside the frame: a terminal's width less two).
std::vector<std::string> DrawForm(const TForm& form, const TControl* focused,
                                  int maxColumns = std::numeric_limits<int>::max(),
                                  TDrawingStyle style = TDrawingStyle::Plain);

}  // namespace desktop

#pragma GCC visibility pop
