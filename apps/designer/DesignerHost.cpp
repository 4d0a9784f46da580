// The designer host's commands.
#include "apps/designer/DesignerHost.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "apps/designer/SampleStore.h"
#include "platform/desktop/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Strings.h"

namespace designer {
namespace {

std::vector<std::string> Words(const std::string& line, std::string& rest) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (words.size() < 3 && in >> word) {
    words.push_back(word);
  }
  std::getline(in >> std::ws, rest);
  return words;
}

void Need(const std::vector<std::string>& args, size_t count, const char* usage) {
  if (args.size() < count) {
    throw rtl::Exception(std::string("usage: ") + usage);
  }
}

std::string AttributeText(ide::TPropertyAttributes attributes) {
  static constexpr struct {
    ide::TPropertyAttribute Flag;
    const char* Name;
  } kNames[] = {{ide::paValueList, "valuelist"},  {ide::paSubProperties, "subproperties"},
                {ide::paDialog, "dialog"},        {ide::paMultiSelect, "multiselect"},
                {ide::paSortList, "sortlist"},    {ide::paReadOnly, "readonly"},
                {ide::paRevertable, "revertable"}};
  std::string text;
  for (const auto& entry : kNames) {
    if ((attributes & entry.Flag) != 0) {
      text.append(text.empty() ? "" : " ").append(entry.Name);
    }
  }
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw rtl::Exception("Cannot read " + path);
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string BitmapOf(const rtl::TClassInfo& component) {
  const std::string name = rtl::UpperCase(component.Name);
  desktop::TBitmap bitmap;
  try {
    bitmap.LoadFromResourceName(name);
  } catch (const rtl::Exception&) {
    return "no palette bitmap";
  }
  return "bitmap " + name + " " + std::to_string(bitmap.GetWidth()) + "x" +
         std::to_string(bitmap.GetHeight());
}

}  // namespace

TDesignerHost::TDesignerHost(std::ostream& out, const std::string& package) : FOut(out) {
  const ide::TRegistryScope scope(FRegistry);
  FPackage = loader::TLoadedPackage::Load(package, loader::THostKind::Designer);
}

TDesignerHost::~TDesignerHost() {
  FDesigner.reset();
  FForm.reset();
}

bool TDesignerHost::Execute(const std::string& line) {
  std::string rest;
  std::vector<std::string> words = Words(line, rest);
  if (words.empty() || words[0].starts_with('#')) {
    return true;
  }
  const std::string verb = words[0];
  if (verb == "quit") {
    return false;
  }
  words.erase(words.begin());
  // A file's path is the whole text after the command, blanks included.
  const size_t start = line.find_first_not_of(" \t", line.find(verb) + verb.size());
  FArgument = start == std::string::npos ? std::string() : line.substr(start);
  try {
    Run(verb, words, rest);
  } catch (const std::exception& e) {
    FOut << "error: " << e.what() << '\n';
  }
  return true;
}

void TDesignerHost::Run(const std::string& verb, const std::vector<std::string>& args,
                        const std::string& rest) {
  if (verb == "help") {
    Help();
  } else if (verb == "palette") {
    ListPalette();
  } else if (verb == "open") {
    Need(args, 1, "open FILE");
    Open(FArgument);
  } else if (verb == "save") {
    Save(args.empty() ? FPath : FArgument);
  } else if (verb == "components") {
    ListComponents();
  } else if (verb == "properties") {
    Need(args, 1, "properties COMPONENT");
    ShowProperties(args[0]);
  } else if (verb == "set") {
    Need(args, 2, "set COMPONENT PROPERTY VALUE");
    SetProperty(args[0], args[1], rest);
  } else if (verb == "values") {
    Need(args, 2, "values COMPONENT PROPERTY");
    ShowValues(args[0], args[1]);
  } else if (verb == "verbs") {
    Need(args, 1, "verbs COMPONENT");
    ListVerbs(args[0]);
  } else if (verb == "verb") {
    Need(args, 2, "verb COMPONENT INDEX");
    RunVerb(args[0], args[1]);
  } else if (verb == "edit") {
    Need(args, 1, "edit COMPONENT");
    DoubleClick(args[0]);
  } else if (verb == "dialog") {
    Need(args, 2, "dialog COMPONENT PROPERTY");
    RunDialog(args[0], args[1]);
  } else if (verb == "status") {
    ShowStatus();
  } else if (verb == "sample-store") {
    Need(args, 1, "sample-store CONNECTION");
    SampleStore(args[0]);
  } else {
    throw rtl::Exception("unknown command " + verb + " (help lists the commands)");
  }
}

void TDesignerHost::Help() {
  FOut
      << "palette                       the palette's pages, components and bitmaps\n"
         "open FILE                     read a stored form\n"
         "components                    the form's components\n"
         "properties COMPONENT          a component's properties, as the Object Inspector shows "
         "them\n"
         "set COMPONENT PROPERTY VALUE  set a property (a path such as UserBindary.UserNameField)\n"
         "values COMPONENT PROPERTY     a property's value list\n"
         "verbs COMPONENT               the component editor's verbs\n"
         "verb COMPONENT INDEX          run a verb\n"
         "edit COMPONENT                double-click a component\n"
         "dialog COMPONENT PROPERTY     run a property's dialog\n"
         "status                        whether the form has changes to save\n"
         "sample-store CONNECTION       give a connection's database a store with sample rows\n"
         "save [FILE]                   write the form (where it was read from)\n"
         "quit\n";
}

void TDesignerHost::ListPalette() {
  for (const ide::TPalettePage& page : FRegistry.Palette()) {
    FOut << page.Name << '\n';
    for (const rtl::TClassInfo* component : page.Classes) {
      FOut << "  " << component->Name << "  " << BitmapOf(*component) << '\n';
    }
  }
}

void TDesignerHost::Open(const std::string& path) {
  const std::string text = ReadFile(path);
  auto form = std::make_unique<TDesignedForm>(nullptr);
  std::string className = rtl::ReadDesignedComponent(text, *form);
  FDesigner.reset();
  FForm = std::move(form);
  FDesigner = std::make_unique<ide::TDesigner>(*FForm, FRegistry);
  FClassName = std::move(className);
  FPath = path;
  FOut << "opened " << FForm->GetName() << ": " << FClassName << " with "
       << FForm->GetComponentCount() << " components\n";
}

void TDesignerHost::Save(const std::string& path) {
  ide::TDesigner& designer = RequireDesigner();
  if (path.empty()) {
    throw rtl::Exception("usage: save FILE");
  }
  const std::string text = rtl::WriteComponent(*FForm, FClassName);
  const std::string temporary = path + ".saving";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      throw rtl::Exception("Cannot write " + temporary);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw rtl::Exception("Cannot replace " + path);
  }
  designer.ClearModified();
  FPath = path;
  FOut << "saved " << path << '\n';
}

void TDesignerHost::ListComponents() {
  RequireDesigner();
  for (int i = 0; i < FForm->GetComponentCount(); ++i) {
    const rtl::TComponent* component = FForm->GetComponent(i);
    FOut << component->GetName() << ": " << component->ClassName() << '\n';
  }
}

void TDesignerHost::ShowProperties(const std::string& name) {
  rtl::TComponent& component = ComponentNamed(name);
  for (auto& editor : FRegistry.GetProperties(RequireDesigner(), {&component})) {
    ShowEditor(*editor, 0);
  }
}

void TDesignerHost::ShowEditor(ide::TPropertyEditor& editor, int depth) {
  FOut << std::string(static_cast<size_t>(2 * depth), ' ') << editor.GetName() << " = "
       << editor.GetValue() << "  [" << AttributeText(editor.GetAttributes()) << "]  "
       << editor.ClassName() << '\n';
  if ((editor.GetAttributes() & ide::paSubProperties) != 0) {
    editor.GetProperties(
        [&](std::unique_ptr<ide::TPropertyEditor> sub) { ShowEditor(*sub, depth + 1); });
  }
}

void TDesignerHost::SetProperty(const std::string& name, const std::string& path,
                                const std::string& value) {
  auto editor = EditorFor(name, path);
  editor->SetValue(value);
  FOut << name << "." << path << " = " << editor->GetValue() << '\n';
}

void TDesignerHost::ShowValues(const std::string& name, const std::string& path) {
  for (const std::string& value : ide::ValueList(*EditorFor(name, path))) {
    FOut << value << '\n';
  }
}

void TDesignerHost::ListVerbs(const std::string& name) {
  auto editor = FRegistry.CreateComponentEditor(ComponentNamed(name), RequireDesigner());
  for (int i = 0; i < editor->GetVerbCount(); ++i) {
    FOut << i << ": " << editor->GetVerb(i) << '\n';
  }
  if (editor->GetVerbCount() == 0) {
    FOut << name << " has no verbs (" << editor->ClassName() << ")\n";
  }
}

void TDesignerHost::RunVerb(const std::string& name, const std::string& index) {
  auto editor = FRegistry.CreateComponentEditor(ComponentNamed(name), RequireDesigner());
  int verb = -1;
  try {
    verb = std::stoi(index);
  } catch (const std::logic_error&) {
  }
  if (verb < 0 || verb >= editor->GetVerbCount()) {
    throw rtl::Exception(name + " has no verb " + index + " (verbs lists them)");
  }
  editor->ExecuteVerb(verb);
  ShowStatus();
}

void TDesignerHost::DoubleClick(const std::string& name) {
  FRegistry.CreateComponentEditor(ComponentNamed(name), RequireDesigner())->Edit();
  ShowStatus();
}

void TDesignerHost::RunDialog(const std::string& name, const std::string& path) {
  auto editor = EditorFor(name, path);
  if ((editor->GetAttributes() & ide::paDialog) == 0) {
    throw rtl::Exception(name + "." + path + " has no dialog");
  }
  editor->Edit();
  ShowStatus();
}

void TDesignerHost::ShowStatus() {
  RequireDesigner();
  FOut << FForm->GetName() << (IsModified() ? " has changes to save" : " has no changes") << '\n';
}

void TDesignerHost::SampleStore(const std::string& name) {
  auto* connection = dynamic_cast<db::TConnection*>(&ComponentNamed(name));
  if (connection == nullptr) {
    throw rtl::Exception(name + " is no database connection");
  }
  FOut << (CreateSampleStore(*connection)
               ? name + " now holds a store with sample users, groups and permissions\n"
               : name + " holds the store's tables already; nothing was added\n");
}

ide::TDesigner& TDesignerHost::RequireDesigner() const {
  if (FDesigner == nullptr) {
    throw rtl::Exception("no form is open (open FILE)");
  }
  return *FDesigner;
}

rtl::TComponent& TDesignerHost::ComponentNamed(const std::string& name) const {
  RequireDesigner();
  if (rtl::SameText(name, FForm->GetName())) {
    return *FForm;
  }
  rtl::TComponent* component = FForm->FindComponent(name);
  if (component == nullptr) {
    throw rtl::Exception(FForm->GetName() + " has no component " + name);
  }
  return *component;
}

std::unique_ptr<ide::TPropertyEditor> TDesignerHost::EditorFor(const std::string& name,
                                                               const std::string& path) const {
  rtl::TComponent& component = ComponentNamed(name);
  std::vector<std::unique_ptr<ide::TPropertyEditor>> editors =
      FRegistry.GetProperties(RequireDesigner(), {&component});
  std::istringstream steps(path);
  std::string step;
  std::unique_ptr<ide::TPropertyEditor> found;
  while (std::getline(steps, step, '.')) {
    if (found != nullptr) {
      editors.clear();
      found->GetProperties(
          [&](std::unique_ptr<ide::TPropertyEditor> sub) { editors.push_back(std::move(sub)); });
    }
    auto it = std::find_if(editors.begin(), editors.end(),
                           [&](const auto& e) { return rtl::SameText(e->GetName(), step); });
    if (it == editors.end()) {
      throw rtl::Exception(name + " has no property " + path);
    }
    found = std::move(*it);
  }
  if (found == nullptr) {
    throw rtl::Exception(name + " has no property " + path);
  }
  return found;
}

}  // namespace designer
