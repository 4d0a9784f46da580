// The process's presenter, the scripted presenter of tests and designer scripts, and starting the
// desktop's address handler by argument vector.
#include "platform/desktop/Presenter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/desktop/FormText.h"
#include "platform/desktop/TreeView.h"
#include "platform/rtl/Exceptions.h"

extern char** environ;

namespace desktop {
namespace {

// The one presenter of the process (see Presenter.h); set only by TPresenterScope.
TPresenter* gPresenter = nullptr;

// Splits off the first blank-separated word of `rest`.
std::string NextWord(std::string_view& rest) {
  const size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const size_t end = rest.find(' ');
  std::string word(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

[[noreturn]] void BadLine(const std::string& line, const std::string& why) {
  throw rtl::Exception("Cannot apply \"" + line + "\": " + why);
}

TControl& ShownControl(const TForm& form, const std::string& line, const std::string& name) {
  auto* control = dynamic_cast<TControl*>(form.FindComponent(name));
  if (control == nullptr) {
    BadLine(line, "the form " + form.GetName() + " has no control named " + name);
  }
  if (!control->GetVisible() || !control->GetEnabled()) {
    BadLine(line, name + " is hidden or disabled");
  }
  return *control;
}

TTreeNode& NodeByText(const TTreeView& tree, const std::string& line, const std::string& text) {
  TTreeNode* found = nullptr;
  tree.GetItems().ForEach([&](TTreeNode& node) {
    if (found == nullptr && node.GetText() == text) {
      found = &node;
    }
  });
  if (found == nullptr) {
    BadLine(line, tree.GetName() + " has no node " + text);
  }
  return *found;
}

void Click(TControl& control, const std::string& line) {
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    button->Click();
  } else if (auto* label = dynamic_cast<TLabel*>(&control)) {
    label->Click();
  } else {
    BadLine(line, control.GetName() + " is no button or label");
  }
}

template <class T>
T& Typed(TControl& control, const std::string& line, const char* kind) {
  auto* typed = dynamic_cast<T*>(&control);
  if (typed == nullptr) {
    BadLine(line, control.GetName() + " is no " + kind);
  }
  return *typed;
}

int ItemNumber(const std::string& line, const std::string& text) {
  try {
    size_t used = 0;
    const int index = std::stoi(text, &used);
    if (used == text.size()) {
      return index;
    }
  } catch (const std::logic_error&) {
  }
  BadLine(line, "\"" + text + "\" is no item number");
}

}  // namespace

void TPresenter::Present(TForm& form) {
  Show(form, true);
  while (form.GetModalResult() == mrNone) {
    DeliverInput(form);
    if (form.GetModalResult() == mrNone) {
      Show(form, false);
    }
  }
}

void TPresenter::OpenAddress(const std::string& address) {
  RunProgram({"xdg-open", address});
}

TPresenter& CurrentPresenter() {
  if (gPresenter == nullptr) {
    throw rtl::Exception("No presenter is installed to show forms");
  }
  return *gPresenter;
}

TPresenterScope::TPresenterScope(TPresenter& presenter) : FPrevious(gPresenter) {
  gPresenter = &presenter;
}

TPresenterScope::~TPresenterScope() {
  gPresenter = FPrevious;
}

void RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    throw rtl::Exception("No program to run");
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (failed != 0) {
    throw rtl::Exception("Cannot start " + argv[0] + ": " + std::strerror(failed));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      throw rtl::Exception("Lost " + argv[0] + ": " + std::strerror(errno));
    }
  }
  if (!WIFEXITED(status)) {
    throw rtl::Exception(argv[0] + " ended abnormally");
  }
  if (WEXITSTATUS(status) == 127) {
    throw rtl::Exception("Cannot start " + argv[0] + ": not found");
  }
  if (WEXITSTATUS(status) != 0) {
    throw rtl::Exception(argv[0] + " failed with status " + std::to_string(WEXITSTATUS(status)));
  }
}

void ShellOpen(const std::string& address) {
  CurrentPresenter().OpenAddress(address);
}

void ApplyScriptLine(TForm& form, const std::string& line) {
  std::string_view rest = line;
  const std::string verb = NextWord(rest);
  const std::string name = NextWord(rest);
  if (name.empty()) {
    BadLine(line, "an input names its control: click, type, choose, select or dblclick NAME");
  }
  TControl& control = ShownControl(form, line, name);
  const std::string argument(rest);
  if (verb == "click") {
    Click(control, line);
  } else if (verb == "type") {
    Typed<TEdit>(control, line, "edit").SetText(argument);
  } else if (verb == "choose") {
    auto& radio = Typed<TRadioGroup>(control, line, "radio group");
    const int index = ItemNumber(line, argument);
    if (index < 0 || index >= radio.GetItems()->Count()) {
      BadLine(line, name + " has no item " + argument);
    }
    radio.Choose(index);
  } else if (verb == "select") {
    auto& tree = Typed<TTreeView>(control, line, "tree view");
    tree.SetSelected(&NodeByText(tree, line, argument));
  } else if (verb == "dblclick") {
    auto& tree = Typed<TTreeView>(control, line, "tree view");
    tree.DoubleClick(&NodeByText(tree, line, argument));
  } else {
    BadLine(line, "unknown input " + verb);
  }
}

TScriptedPresenter::TScriptedPresenter(TLineSource source, std::ostream* drawing)
    : FSource(std::move(source)), FDrawing(drawing) {}

TScriptedPresenter::TScriptedPresenter(std::vector<std::string> lines, std::ostream* drawing)
    : FDrawing(drawing) {
  FSource = [lines = std::move(lines), next = size_t{0}]() mutable -> std::optional<std::string> {
    if (next == lines.size()) {
      return std::nullopt;
    }
    return lines[next++];
  };
}

void TScriptedPresenter::Show(TForm& form, bool first) {
  if (!first) {
    return;
  }
  FShown.push_back(form.GetCaption());
  if (FDrawing != nullptr) {
    for (const std::string& line : DrawForm(form, nullptr)) {
      *FDrawing << line << '\n';
    }
  }
}

void TScriptedPresenter::DeliverInput(TForm& form) {
  const std::optional<std::string> line = FSource();
  if (!line) {
    throw rtl::Exception("The script ended while the form \"" + form.GetCaption() + "\" was shown");
  }
  ApplyScriptLine(form, *line);
}

}  // namespace desktop
