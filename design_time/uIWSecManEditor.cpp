#include "design_time/uIWSecManEditor.h"

#include "core_design/PermissionsDlg.h"
#include "design_time/DataSetStates.h"
#include "platform/rtl/ClassBuilder.h"

namespace dt {

void TzylSecManEditor::Edit() {
  core::TzylSecurityManager& manager = Manager();
  // Reached by a double-click too, which has not checked the bindings yet.
  manager.CheckBindings();
  const std::unique_ptr<coredesign::TfrmPermissionsDlg> dialog =
      coredesign::TfrmPermissionsDlg::Create();
  // Declared after the dialog: the tables are closed again before the dialog is destroyed.
  TDataSetStates tables(BoundDataSets(manager));
  tables.OpenAll();
  dialog->SetSecurityManager(&manager);
  dialog->ShowModal();
}

void TzylSecManEditor::ExecuteVerb(int Index) {
  Manager().CheckBindings();
  if (Index == 0) {
    Edit();
    GetDesigner().Modified();
  }
}

std::string TzylSecManEditor::GetVerb(int Index) {
  return Index == 0 ? "Edit Permissions..." : std::string();
}

int TzylSecManEditor::GetVerbCount() {
  return 1;
}

core::TzylSecurityManager& TzylSecManEditor::Manager() const {
  return rtl::As<core::TzylSecurityManager>(GetComponent());
}

const rtl::TClassInfo& TzylSecManEditor::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylSecManEditor, ide::TDefaultEditor>("TzylSecManEditor");
  return info;
}

}  // namespace dt
