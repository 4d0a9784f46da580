// The form policy dialog: the non-visual component a host places on one of its web forms so that
// a person can define that form's policies in the browser. Execute opens the designer page with
// the form's candidate components under their classes and the policies stored for the form.
// A candidate is a component of the form that publishes Enabled, Visible or ReadOnly, is not on
// the ignore list and is let through by OnFilterComponent.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "core/FormPolicy.h"
#include "form_policy/uIWFormPolicyDesigner.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Events.h"

namespace formpolicy {

// One component of the form that the dialog never offers.
class TControlItem : public rtl::TCollectionItem {
  RTL_CLASS(TControlItem)

 public:
  TControlItem() = default;

  rtl::TComponent* GetComponent() const { return FComponent; }
  void SetComponent(rtl::TComponent* value) { FComponent = value; }
  // The component's name; "Item" and the item's index while it names no component.
  std::string GetDisplayName() const override;
  // Copies Component from another TControlItem; raises rtl::EInvalidCast for anything else.
  void Assign(const rtl::TPersistent* Source) override;

 private:
  // Not owned. Cleared when the component is destroyed: the item stays in the list, names no
  // component and ignores nothing.
  rtl::TComponentRef<rtl::TComponent> FComponent{this};
};

// The ignore list; its owner is the dialog, which is how the designer host names the list.
class TControlCollection : public rtl::TCollection {
  RTL_CLASS(TControlCollection)

 public:
  explicit TControlCollection(rtl::TComponent& AOwner);

  TControlItem* Add();
  TControlItem* Insert(int index);
  TControlItem* GetItem(int index) const;
  // Assigns `value` to the item at `index`.
  void SetItem(int index, const TControlItem* value);
  // Whether an item names that very component (its identity, not its name).
  bool IsIgnored(const rtl::TComponent* Component) const;
};

// Asked for every remaining candidate: clearing Allow keeps the component out of the designer.
using TzylFilterComponentEvent = rtl::TEvent<rtl::TObject*, rtl::TComponent*, bool&>;

class TzylIWFormPolicyDlg : public rtl::TComponent {
  RTL_CLASS(TzylIWFormPolicyDlg)

 public:
  // Registers the eight pictures of the designer's trees and radio group with the internal files.
  explicit TzylIWFormPolicyDlg(rtl::TComponent* AOwner);

  // Opens the designer as the session's active form and returns. Raises rtl::Exception before
  // any form is created when there is no form policy, the form policy is on no form, or this
  // component is on none. An error while the designer is filled (the owner is not a web form,
  // the store fails) still shows the designer with what it holds, and is then raised.
  void Execute();

  core::TzylFormPolicy* GetFormPolicy() const { return FZylFormPolicy; }
  void SetFormPolicy(core::TzylFormPolicy* value) { FZylFormPolicy = value; }
  // Kept and stored with the component; Execute takes its form names from the owners.
  const std::string& GetFormName() const { return FFormName; }
  void SetFormName(const std::string& value) { FFormName = value; }
  TControlCollection* GetIgnoreList() { return &FIgnoreList; }
  const TzylFilterComponentEvent& GetOnFilterComponent() const { return FZylFilterComponent; }
  void SetOnFilterComponent(const TzylFilterComponentEvent& value) { FZylFilterComponent = value; }

 private:
  // Offers each component of `form`, in the form's order, and lists the candidates let through.
  void AddComponents(web::TIWAppForm& form, TIWFormPolicyDesigner& designer);
  // Lists each policy of `policies` with its components.
  static void AddPolicies(TIWFormPolicyDesigner& designer, const core::TzylPolicy& policies);
  // Puts the component under the class node of `className` (made when there is none) and names
  // every item of the components tree "li" and its index. Empty names list nothing.
  static void AddToList(TIWFormPolicyDesigner& designer, const std::string& componentName,
                        const std::string& className);

  // Not owned; reads null once the form policy is destroyed.
  rtl::TComponentRef<core::TzylFormPolicy> FZylFormPolicy{this};
  TControlCollection FIgnoreList{*this};
  std::string FFormName;
  TzylFilterComponentEvent FZylFilterComponent;
};

// Makes the dialog component readable from stored forms.
void RegisterFormPolicyDialogClasses();

}  // namespace formpolicy

#pragma GCC visibility pop
