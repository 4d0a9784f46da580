// The security manager's component editor. Its one verb, "Edit Permissions...", and its
// double-click first check that each of the manager's six tables is bound to a data source with a
// data set (TzylSecurityManager::CheckBindings: the first missing link raises its message before
// any data set is used), then show the permissions dialog on the manager with the six tables
// open. Each table is left open or closed as it was found, also when opening one or the dialog
// fails. The verb marks the designer modified once the dialog has closed normally, whatever was
// done in it; the double-click never does.
#pragma once
#pragma GCC visibility push(default)

#include "core/SecurityManager.h"
#include "platform/ide/ComponentEditors.h"

namespace dt {

class TzylSecManEditor : public ide::TDefaultEditor {
  RTL_CLASS(TzylSecManEditor)

 public:
  void Edit() override;
  void ExecuteVerb(int Index) override;
  std::string GetVerb(int Index) override;
  int GetVerbCount() override;

 protected:
  core::TzylSecurityManager& Manager() const;
};

}  // namespace dt

#pragma GCC visibility pop
