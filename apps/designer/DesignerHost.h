// The designer host: one designed form at a time, read from a stored form file into a design-time
// root, with the package's registration, the palette, the Object Inspector's view of a
// component, its editors and saving. Commands are lines (README, "Designer"); the same language
// serves a terminal session and a script. Output goes to the host's stream; an error a person
// causes is a message, and the session goes on.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/designer/DesignedForm.h"
#include "platform/ide/Designer.h"
#include "platform/ide/Registry.h"
#include "platform/loader/Loader.h"

namespace designer {

class TDesignerHost {
 public:
  // Loads the package module at `package` as a designer does: its units are initialized and its
  // Register fills this host's registry. Raises loader::ELoadError when it cannot be loaded.
  TDesignerHost(std::ostream& out, const std::string& package);
  ~TDesignerHost();
  TDesignerHost(const TDesignerHost&) = delete;
  TDesignerHost& operator=(const TDesignerHost&) = delete;

  // Runs one command line; returns false for "quit". Raises nothing a person can cause: such
  // errors are written as "error: ..." lines.
  bool Execute(const std::string& line);

  const ide::TDesignRegistry& Registry() const { return FRegistry; }
  // The designed form; null before a form is opened.
  TDesignedForm* Form() const { return FForm.get(); }
  bool IsModified() const { return FDesigner != nullptr && FDesigner->IsModified(); }

 private:
  void Run(const std::string& verb, const std::vector<std::string>& args, const std::string& rest);
  void Help();
  void ListPalette();
  void Open(const std::string& path);
  void Save(const std::string& path);
  void ListComponents();
  void ShowProperties(const std::string& name);
  void ShowEditor(ide::TPropertyEditor& editor, int depth);
  void SetProperty(const std::string& name, const std::string& path, const std::string& value);
  void ShowValues(const std::string& name, const std::string& path);
  void ListVerbs(const std::string& name);
  void RunVerb(const std::string& name, const std::string& index);
  void DoubleClick(const std::string& name);
  void RunDialog(const std::string& name, const std::string& path);
  void ShowStatus();
  void SampleStore(const std::string& name);

  ide::TDesigner& RequireDesigner() const;
  rtl::TComponent& ComponentNamed(const std::string& name) const;
  // The editor of a property path ("UserBindary.UserNameField") of a component.
  std::unique_ptr<ide::TPropertyEditor> EditorFor(const std::string& name,
                                                  const std::string& path) const;

  std::ostream& FOut;
  ide::TDesignRegistry FRegistry;
  // Released after the form and the designer, whose classes and editors it holds.
  std::unique_ptr<loader::TLoadedPackage> FPackage;
  std::unique_ptr<TDesignedForm> FForm;
  std::unique_ptr<ide::TDesigner> FDesigner;
  std::string FClassName;  // the class the stored form names
  std::string FPath;       // where it was read from
  std::string FArgument;   // the text after the command being run
};

}  // namespace designer
