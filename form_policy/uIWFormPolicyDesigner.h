// The form policy designer: the page on which a person defines the policies of one form of the
// application. The policies tree holds the policies with the components each lists, the
// components tree the form's candidate components under their classes. Policies are added by
// name, given a type with the radio group and filled from the components tree; everything but
// Delete Policy stays in the tree until OK stores the whole list at once (all or none), and
// Cancel leaves without writing. Delete Policy removes a stored policy from storage at once.
//
// Tree items are keyed (platform/web/KeyedItems.h): captions are built from names escaped, since
// policy names are typed by people, and handlers read names only from keys. A policy item's tag
// is its type number, -1 while it has none; every other item's tag is -1.
//
// The form policy is a guarded reference, and so is the collection OK refills, which lives as
// long as its form policy: a page whose form policy was destroyed under it answers Add Policy,
// Delete Policy and OK with a clear error, while selecting, the tree-only edits and Cancel work.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "core/Bindaries.h"
#include "core/FormPolicy.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/web/Containers.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"

namespace formpolicy {

// The picture of a policy type, or null for a number outside 0 to 3.
const char* PolicyTypeImage(int policyType);

// The Policies collection of a form policy, reached through a guarded reference to that form
// policy, so that it reads null once the form policy is destroyed.
class TPoliciesRef {
 public:
  explicit TPoliciesRef(rtl::TPersistent* holder) : FFormPolicy(holder) {}

  TPoliciesRef& operator=(core::TzylPolicy* policies) {
    FFormPolicy = policies != nullptr ? policies->GetFormPolicy() : nullptr;
    return *this;
  }
  core::TzylPolicy* Get() const {
    return FFormPolicy != nullptr ? FFormPolicy->GetPolicies() : nullptr;
  }
  operator core::TzylPolicy*() const { return Get(); }
  // The form policy that holds the collection; null once it is gone.
  core::TzylFormPolicy* GetFormPolicy() const { return FFormPolicy; }

 private:
  rtl::TComponentRef<core::TzylFormPolicy> FFormPolicy;
};

class TIWFormPolicyDesigner : public web::TIWAppForm {
  RTL_CLASS(TIWFormPolicyDesigner)

 public:
  using web::TIWAppForm::TIWAppForm;

  // --- Controls, bound by name from the form's resource.
  web::TIWRegion* IWRegion2 = nullptr;
  web::TIWImageFile* IWImageFile1 = nullptr;
  web::TIWLabel* lbFormPolicy = nullptr;
  web::TIWRegion* IWRegion1 = nullptr;
  web::TIWEdit* edAddPolicy = nullptr;
  web::TIWButton* btAddPolicy = nullptr;
  web::TIWButton* btDelPolicy = nullptr;
  web::TIWLabel* lbWarning = nullptr;
  web::TIWLabel* lbPolicies = nullptr;
  web::TIWTreeView* tvPolicies = nullptr;
  web::TIWRadioGroup* rgPolicyType = nullptr;
  web::TIWButton* btAddComp = nullptr;
  web::TIWButton* btDelComp = nullptr;
  web::TIWLabel* lbComponents = nullptr;
  web::TIWTreeView* tvComponents = nullptr;
  web::TIWButton* btOK = nullptr;
  web::TIWButton* btCancel = nullptr;

  // The form policy Delete Policy deletes through; not owned.
  core::TzylFormPolicy* GetFormPolicy() const { return FZYLFormPolicy; }
  void SetFormPolicy(core::TzylFormPolicy* value) { FZYLFormPolicy = value; }
  // The form name under which Delete Policy deletes.
  const std::string& GetFormName() const { return FFormName; }
  void SetFormName(const std::string& value) { FFormName = value; }

  // The collection OK clears and refills from the policies tree; its form policy's manager is the
  // store OK writes to.
  TPoliciesRef FZylPolicy{this};
  // The name of the form whose components are listed: the form name under which OK stores.
  std::string ParentFormName;

  // --- Items, as the page and the dialog component build them.
  // A policy at the top level of `tree`, with its type's picture when the type has one.
  static web::TIWTreeViewItem* AddPolicyItem(web::TIWTreeView& tree, const std::string& name,
                                             int policyType);
  // A component name under `parent`: tag -1, the component picture for the childless state.
  static web::TIWTreeViewItem* AddComponentItem(web::TIWTreeView& tree,
                                                web::TIWTreeViewItem* parent,
                                                const std::string& name);

  // --- Events of the form and its controls.
  void IWAppFormCreate(rtl::TObject* Sender);
  void IWAppFormRender(rtl::TObject* Sender);
  void tvPoliciesTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void tvComponentsTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* ATreeViewItem);
  void edAddPolicyAsyncKeyUp(rtl::TObject* Sender, rtl::TStrings* EventParams);
  void btAddPolicyClick(rtl::TObject* Sender);
  void btDelPolicyClick(rtl::TObject* Sender);
  void rgPolicyTypeClick(rtl::TObject* Sender);
  void btAddCompClick(rtl::TObject* Sender);
  void btDelCompClick(rtl::TObject* Sender);
  void btOKClick(rtl::TObject* Sender);
  void btCancelClick(rtl::TObject* Sender);

 private:
  // Moves the mark of `tree` from the item at `previousIndex` (none when below 0) to `item`.
  static void SelectTVItem(web::TIWTreeViewItem& item, web::TIWTreeView& tree, int previousIndex);
  // The item at the remembered index of `tree`, or null for none.
  static web::TIWTreeViewItem* Remembered(const web::TIWTreeView& tree, int index);
  // Forgets the selection of the policies tree.
  void ClearPolicySelection();
  // Refills FZylPolicy from the policies tree and stores it for ParentFormName, all or none.
  // Raises rtl::Exception, storing nothing, while a policy has no type.
  void SavePolicies();
  // The permission table of the store FZylPolicy belongs to; raises rtl::Exception when its form
  // policy or that one's manager is gone.
  core::TzylPermissionBindary& Permissions() const;

  rtl::TComponentRef<core::TzylFormPolicy> FZYLFormPolicy{this};
  std::string FFormName;
  int PoliciesIndex = -1;
  int ComponentsIndex = -1;
};

}  // namespace formpolicy

#pragma GCC visibility pop
