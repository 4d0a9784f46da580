// The presenter shows modal forms. It only delivers input to a form's controls (a click runs the
// control's own handler, typing fills an edit, a choice runs the radio group's) and ShowModal ends
// when a button's modal result, or the form's own, is set; a presenter never makes up a result.
//
// There is one presenter per process, since a form is shown from code that has no designer or
// window at hand (an editor's dialog calls ShowModal). It is installed for a scope
// (TPresenterScope); with none installed ShowModal raises. The presenter also opens addresses with
// the desktop's handler, so that tests replace both at once.
#pragma once
#pragma GCC visibility push(default)

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/Forms.h"

namespace desktop {

class TPresenter {
 public:
  TPresenter() = default;
  TPresenter(const TPresenter&) = delete;
  TPresenter& operator=(const TPresenter&) = delete;
  virtual ~TPresenter() = default;

  // Delivers input to `form` until its modal result is set.
  void Present(TForm& form);

  // Opens `address` (a web address or a "mailto:" one) with the desktop's handler: xdg-open,
  // started with the address as its one argument, never through a shell.
  virtual void OpenAddress(const std::string& address);

 protected:
  // The form is shown (`first`), or shown again after an input that left it open.
  virtual void Show(TForm& form, bool first) = 0;
  // Delivers one input to the form; raises when the input has ended.
  virtual void DeliverInput(TForm& form) = 0;
};

// The installed presenter; raises rtl::Exception when none is installed.
TPresenter& CurrentPresenter();

// Installs a presenter for its own lifetime, then restores the one installed before.
class TPresenterScope {
 public:
  explicit TPresenterScope(TPresenter& presenter);
  ~TPresenterScope();
  TPresenterScope(const TPresenterScope&) = delete;
  TPresenterScope& operator=(const TPresenterScope&) = delete;

 private:
  TPresenter* FPrevious;
};

// Runs `argv` (program and arguments, the program looked up on PATH) and waits for it. Raises
// rtl::Exception when the program cannot be started or ends with another status than 0.
void RunProgram(const std::vector<std::string>& argv);

// Asks the installed presenter to open `address`.
void ShellOpen(const std::string& address);

// Delivers input read from lines of a script, one input a line:
//   click NAME          clicks a button or a label
//   type NAME TEXT      sets an edit's text (the rest of the line, may be empty)
//   choose NAME INDEX   chooses a radio group's item
//   select NAME TEXT    selects the first node of a tree view with that text, in tree order
//   dblclick NAME TEXT  double-clicks such a node
// A line that names no control of the shown form, a control that is hidden or disabled, or an
// unknown input raises rtl::Exception with the line; so does a script that ends while a form is
// shown. Each shown form is drawn as text to `drawing`, when given.
class TScriptedPresenter : public TPresenter {
 public:
  using TLineSource = std::function<std::optional<std::string>()>;

  explicit TScriptedPresenter(TLineSource source, std::ostream* drawing = nullptr);
  // A presenter that takes its lines from a list.
  explicit TScriptedPresenter(std::vector<std::string> lines, std::ostream* drawing = nullptr);

  // The captions of the forms shown, in order.
  const std::vector<std::string>& ShownForms() const { return FShown; }
  // The addresses asked to be opened, in order; none is opened.
  const std::vector<std::string>& OpenedAddresses() const { return FOpened; }
  void OpenAddress(const std::string& address) override { FOpened.push_back(address); }

 protected:
  void Show(TForm& form, bool first) override;
  void DeliverInput(TForm& form) override;

 private:
  TLineSource FSource;
  std::ostream* FDrawing;
  std::vector<std::string> FShown;
  std::vector<std::string> FOpened;
};

// Applies one script line to `form` as TScriptedPresenter does.
void ApplyScriptLine(TForm& form, const std::string& line);

}  // namespace desktop

#pragma GCC visibility pop
