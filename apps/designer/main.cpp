// iwsec_designer [--package MODULE] [--script FILE] [FORM]: the designer host, on the package
// module this build makes unless another is named. With a script, commands and the input of the
// dialogs they open come from its lines; otherwise from the terminal, where dialogs are drawn as
// text and take keys.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "apps/designer/DesignerHost.h"
#include "platform/desktop/Presenter.h"
#include "platform/desktop/TerminalPresenter.h"

namespace {

// A script's lines drive the dialogs too; a link clicked in one opens as it would for a person.
class TScriptPresenter : public desktop::TScriptedPresenter {
 public:
  using TScriptedPresenter::TScriptedPresenter;
  void OpenAddress(const std::string& address) override { TPresenter::OpenAddress(address); }
};

int RunScript(const std::string& package, const std::string& path,
              const std::optional<std::string>& form) {
  std::ifstream script(path);
  if (!script) {
    std::cerr << "Cannot read the script " << path << '\n';
    return 2;
  }
  auto next = [&script]() -> std::optional<std::string> {
    std::string line;
    if (!std::getline(script, line)) {
      return std::nullopt;
    }
    std::cout << "> " << line << '\n';
    return line;
  };
  TScriptPresenter presenter(next, &std::cout);
  const desktop::TPresenterScope scope(presenter);
  designer::TDesignerHost host(std::cout, package);
  if (form) {
    host.Execute("open " + *form);
  }
  while (const std::optional<std::string> line = next()) {
    if (!host.Execute(*line)) {
      break;
    }
  }
  return 0;
}

int RunTerminal(const std::string& package, const std::optional<std::string>& form) {
  desktop::TTerminalPresenter presenter(STDIN_FILENO, STDOUT_FILENO);
  const desktop::TPresenterScope scope(presenter);
  designer::TDesignerHost host(std::cout, package);
  if (form) {
    host.Execute("open " + *form);
  }
  std::cout << "Type help for the commands.\n";
  std::string line;
  do {
    std::cout << "designer> " << std::flush;
    if (!std::getline(std::cin, line)) {
      break;
    }
  } while (host.Execute(line));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string package = IWSEC_PACKAGE_MODULE;
  std::optional<std::string> script;
  std::optional<std::string> form;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--package" && i + 1 < argc) {
      package = argv[++i];
    } else if (arg == "--script" && i + 1 < argc) {
      script = argv[++i];
    } else if (!arg.starts_with("--") && !form) {
      form = arg;
    } else {
      std::cerr << "usage: iwsec_designer [--package MODULE] [--script FILE] [FORM]\n";
      return 2;
    }
  }
  try {
    return script ? RunScript(package, *script, form) : RunTerminal(package, form);
  } catch (const std::exception& e) {
    std::cerr << "iwsec_designer: " << e.what() << '\n';
    return 1;
  }
}
