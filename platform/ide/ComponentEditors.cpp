// The base component editors: no verbs, and the default double-click's walk over the properties.
#include "platform/ide/ComponentEditors.h"

#include "platform/ide/Registry.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Strings.h"

namespace ide {
namespace {

// How strongly an event stands for the component's main action; 0 for other properties.
int MainEventRank(const TPropertyEditor& editor) {
  if (editor.GetPropType().Kind != rtl::TTypeKind::Method) {
    return 0;
  }
  const std::string name = editor.GetName();
  if (rtl::SameText(name, "OnCreate")) {
    return 4;
  }
  if (rtl::SameText(name, "OnChange")) {
    return 3;
  }
  return rtl::SameText(name, "OnClick") ? 2 : 1;
}

}  // namespace

void TComponentEditor::Attach(rtl::TComponent& component, TDesigner& designer) {
  FComponent = &component;
  FDesigner = &designer;
}

void TComponentEditor::Edit() {
  if (GetVerbCount() > 0) {
    ExecuteVerb(0);
  }
}

void TComponentEditor::ExecuteVerb(int /*index*/) {}

std::string TComponentEditor::GetVerb(int /*index*/) {
  return {};
}

int TComponentEditor::GetVerbCount() {
  return 0;
}

const rtl::TClassInfo& TComponentEditor::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TComponentEditor>("TComponentEditor");
  return info;
}

void TDefaultEditor::Edit() {
  std::vector<std::unique_ptr<TPropertyEditor>> editors =
      GetDesigner().GetRegistry().GetProperties(GetDesigner(), {&GetComponent()});
  FCandidate = nullptr;
  FBestRank = 0;
  std::unique_ptr<TPropertyEditor> best;
  bool goOn = true;
  for (auto& editor : editors) {
    EditProperty(*editor, goOn);
    if (FCandidate == editor.get()) {
      best = std::move(editor);
    }
    if (!goOn) {
      break;
    }
  }
  FCandidate = nullptr;
  if (goOn && best != nullptr) {
    best->Edit();
  }
}

void TDefaultEditor::EditProperty(TPropertyEditor& Prop, bool& /*Continue*/) {
  const int rank = MainEventRank(Prop);
  if (rank > FBestRank) {
    FBestRank = rank;
    FCandidate = &Prop;
  }
}

const rtl::TClassInfo& TDefaultEditor::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDefaultEditor, TComponentEditor>("TDefaultEditor");
  return info;
}

}  // namespace ide
