// The terminal presenter: draws the shown form as text (FormText.h) and takes keys. Tab and
// Shift-Tab move the keyboard between the controls that take input (a form starts on its default
// button, or else its first such control); Enter clicks the focused button or link and, elsewhere,
// the default button; Esc clicks the cancel button, or closes the form with mrCancel as a window's
// close box does; Up and Down choose in a radio group and move the selection in a tree view, whose
// Right and Left expand and collapse; typed characters and Backspace edit the focused edit.
// Each shown form keeps its own focus, so a dialog opened from a form gives the form's back when
// it closes. The drawing fits the terminal's width, wrapping what does not fit.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <vector>

#include "platform/desktop/Presenter.h"

namespace desktop {

enum class TKey { Tab, BackTab, Enter, Escape, Up, Down, Left, Right, Backspace, Character };

struct TKeyPress {
  TKey Key;
  std::string Text;  // Character: the typed UTF-8 character
  friend bool operator==(const TKeyPress&, const TKeyPress&) = default;
};

// The keys in what a terminal sent at once; sequences it does not know are left out.
std::vector<TKeyPress> DecodeKeys(std::string_view bytes);

// Applies one key to a form whose keyboard is at `focus` (an index into its controls that take
// input, kept in range); returns the new focus.
int ApplyKey(TForm& form, int focus, const TKeyPress& key);

// The controls of `form` that take input, in focus order.
std::vector<TControl*> FocusOrder(const TForm& form);

class TTerminalPresenter : public TPresenter {
 public:
  // Reads keys from `input` and draws to `output` (file descriptors); a terminal input is put into
  // character mode while a form is shown.
  TTerminalPresenter(int input, int output);

 protected:
  void Show(TForm& form, bool first) override;
  void DeliverInput(TForm& form) override;

 private:
  void Draw(const TForm& form);
  // The focus of `form`, the innermost form still shown: those shown from it have closed.
  int& FocusOf(const TForm& form);
  // Forgets the focus of `form`, which has closed, and of the dialogs shown from it.
  void Closed(const TForm& form);
  // The next key typed; raises when the terminal has closed.
  TKeyPress NextKey(const TForm& form);
  // The columns inside the frame: the terminal's width less two, or 78 off a terminal.
  int DrawingColumns() const;

  struct TShown {
    const TForm* Form;
    int Focus;
  };

  int FInput;
  int FOutput;
  std::vector<TShown> FShown;  // the forms being shown, innermost last
};

}  // namespace desktop

#pragma GCC visibility pop
