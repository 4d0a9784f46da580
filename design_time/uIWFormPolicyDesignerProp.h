// The editor of a form policy's Policies property: the Object Inspector shows "(TzylPolicy)" with
// an ellipsis button, and the button (or a double-click on the form policy) opens the form policy
// dialog with the designed form's components and the policies stored for the form. OK writes the
// policies back into the collection and into the permission table, checked and all or none, and
// deletes from the table the form's stored policies that were deleted in the dialog.
//
// Before anything is opened the form policy must reach a permission data set (the same three
// checks, with the same messages, as the form policy's component editor); the permission data set
// is left open or closed as it was found, also on error.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "core/FormPolicy.h"
#include "core_design/FormPolicyDlg.h"
#include "platform/db/DataSet.h"
#include "platform/ide/PropertyEditors.h"

namespace dt {

// The permission data set of `formPolicy`'s security manager; raises rtl::Exception with the
// designer's message for the first link missing: the manager, the permission bindary's data
// source, that source's data set.
db::TDataSet& RequirePermissionDataSet(const core::TzylFormPolicy& formPolicy);

class TzylIWFormPolicyProperty : public ide::TPropertyEditor {
  RTL_CLASS(TzylIWFormPolicyProperty)

 public:
  // True: the value is shown with several form policies selected too.
  bool AllEqual() override;
  // Runs the dialog on the first selected form policy; after OK saves the policies and marks the
  // designer modified. Raises, having written nothing, the checks' messages and what the store
  // refuses; the dialog is destroyed in any case.
  void Edit() override;
  ide::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  // Ignores `Value`: the collection is edited in the dialog only.
  void SetValue(const std::string& Value) override;

  // The image number of a class node: the exact class name counts, not its ancestors'.
  static int GetClassImage(const std::string& ClassName);
  // Adds `CompName` under the node of `ClassName` in the component tree, making the node first
  // when there is none; does nothing when either name is empty.
  void AddToList(desktop::TTreeView& Tree, const std::string& CompName,
                 const std::string& ClassName);
  // Lists the designed form's components that publish Enabled, Visible or TabVisible, expands the
  // tree, selects its first node and then sorts every level.
  void AddComponents(desktop::TTreeView& Tree);
  // A node per policy of `Policies` with the components the designed form still has; each node's
  // data is its policy, which SavePolicies reads.
  void AddPolicies(desktop::TTreeView& Tree, const core::TzylPolicy& Policies);
  // Replaces `Policies` with the policy tree and stores it for the designed form, all or none: the
  // policies of `Policies` whose nodes were renamed are renamed in the store, keeping what is
  // granted on them, and those whose nodes were deleted are deleted (unless a new node takes the
  // name again).
  void SavePolicies(const desktop::TTreeView& Tree, core::TzylPolicy& Policies);

 private:
  core::TzylPolicy& Policies() const;
};

}  // namespace dt

#pragma GCC visibility pop
