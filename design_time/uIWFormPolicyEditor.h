// The form policy's component editor: one command, "Edit Form Policy...", which checks that the
// form policy reaches a permission data set, keeps that data set open while it runs the Policies
// editor and then marks the designer modified, whatever was chosen in the dialog. A double-click
// opens the Policies editor directly and creates no event handler.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "platform/ide/ComponentEditors.h"

namespace dt {

class TzylFormPolicyEditor : public ide::TDefaultEditor {
  RTL_CLASS(TzylFormPolicyEditor)

 public:
  // Raises the checks' messages before anything is opened; the permission data set is left open
  // or closed as it was found, also when the dialog or the store raises.
  void ExecuteVerb(int Index) override;
  std::string GetVerb(int Index) override;
  int GetVerbCount() override;

 protected:
  // Edits the Policies property (its name without regard to case) and ends the walk; passes over
  // every other property.
  void EditProperty(ide::TPropertyEditor& Prop, bool& Continue) override;
};

}  // namespace dt

#pragma GCC visibility pop
