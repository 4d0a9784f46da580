// The form policy dialog: the components of a designed form, by class, beside the form's policies,
// each with its type and the components it lists. The user adds, renames and deletes policies,
// chooses their types and moves components into and out of them; OK closes the dialog only when
// every policy can be stored: a name, no name twice, a type from 0 to 255, and no name that the
// store refuses for this form (a plain permission's, another form's policy's). A refusal is shown
// in the dialog, which stays open with everything as it was.
//
// Whoever shows the dialog fills the two trees before ShowModal and reads them after it:
//   tvComponents  class nodes (image = the class's image number) with a child per component
//   tvPolicies    policy nodes (image = the type number) with a child per component (image 4)
// The dialog writes nothing to the store.
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <string>

#include "platform/desktop/Forms.h"
#include "platform/desktop/TreeView.h"

namespace core {
class TzylPermissionBindary;
}

namespace coredesign {

// The image index of a component node under a policy.
inline constexpr int kPolicyComponentImage = 4;

// Sets the node's image and selected image, which the trees keep equal.
inline void SetNodeImage(desktop::TTreeNode& node, int image) {
  node.SetImageIndex(image);
  node.SetSelectedIndex(image);
}

class TfrmFormPolicy : public desktop::TForm {
  RTL_CLASS(TfrmFormPolicy)

 public:
  using TForm::TForm;
  // Creates the dialog without an owner and reads its resource.
  static std::unique_ptr<TfrmFormPolicy> Create();

  // The permission table that adding, renaming and OK check the names against, and the form whose
  // policies they are. Not owned; it outlives the modal dialog. Without one only the tree's own
  // rules are checked.
  void SetStore(core::TzylPermissionBindary* permissions, std::string formName);

  void tvPoliciesChange(rtl::TObject* Sender, desktop::TTreeNode* Node);
  void btAddPolicyClick(rtl::TObject* Sender);
  void btRenamePolicyClick(rtl::TObject* Sender);
  void btDelPolicyClick(rtl::TObject* Sender);
  void rgPolicyTypeClick(rtl::TObject* Sender);
  void btAddCompClick(rtl::TObject* Sender);
  void btDelCompClick(rtl::TObject* Sender);
  void btOKClick(rtl::TObject* Sender);

  desktop::TLabel* lbComponents = nullptr;
  desktop::TTreeView* tvComponents = nullptr;
  desktop::TButton* btAddComp = nullptr;
  desktop::TButton* btDelComp = nullptr;
  desktop::TRadioGroup* rgPolicyType = nullptr;
  desktop::TLabel* lbPolicies = nullptr;
  desktop::TTreeView* tvPolicies = nullptr;
  desktop::TLabel* lbPolicyName = nullptr;
  desktop::TEdit* edPolicyName = nullptr;
  desktop::TButton* btAddPolicy = nullptr;
  desktop::TButton* btRenamePolicy = nullptr;
  desktop::TButton* btDelPolicy = nullptr;
  desktop::TLabel* lbMessage = nullptr;
  desktop::TBevel* Bevel1 = nullptr;
  desktop::TButton* btOK = nullptr;
  desktop::TButton* btCancel = nullptr;

 private:
  // The policy node of the policy tree's selection (the policy itself or one of its components);
  // null when nothing is selected.
  desktop::TTreeNode* SelectedPolicy() const;
  // Raises rtl::Exception when `name` cannot name a policy: empty, another policy's (without
  // regard to case) than `self`'s, or refused by the store.
  void CheckNewName(const std::string& name, const desktop::TTreeNode* self);
  // Raises rtl::Exception for the first policy of the tree that cannot be stored.
  void CheckPolicies();
  // Runs `action`; a refusal it raises becomes the dialog's message, otherwise the message clears.
  template <class F>
  void Reporting(F&& action);

  core::TzylPermissionBindary* FPermissions = nullptr;
  std::string FFormName;
};

}  // namespace coredesign

#pragma GCC visibility pop
