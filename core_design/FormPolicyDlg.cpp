// The form policy dialog's handlers; its layout comes from its form resource.
#include "core_design/FormPolicyDlg.h"

#include <algorithm>

#include "core/Bindaries.h"
#include "core/FormPolicy.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace coredesign {
namespace {

bool IsPolicyNode(const desktop::TTreeNode& node) {
  return node.GetParent() == nullptr;
}

desktop::TTreeNode* ChildNamed(const desktop::TTreeNode& policy, const std::string& name) {
  for (int i = 0; i < policy.GetCount(); ++i) {
    if (policy.GetItem(i)->GetText() == name) {
      return policy.GetItem(i);
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TfrmFormPolicy> TfrmFormPolicy::Create() {
  auto form = std::make_unique<TfrmFormPolicy>(nullptr);
  form->LoadFromResource();
  return form;
}

void TfrmFormPolicy::SetStore(core::TzylPermissionBindary* permissions, std::string formName) {
  FPermissions = permissions;
  FFormName = std::move(formName);
}

template <class F>
void TfrmFormPolicy::Reporting(F&& action) {
  try {
    action();
    lbMessage->SetCaption("");
  } catch (const rtl::Exception& e) {
    lbMessage->SetCaption(e.what());
  }
}

desktop::TTreeNode* TfrmFormPolicy::SelectedPolicy() const {
  desktop::TTreeNode* node = tvPolicies->GetSelected();
  while (node != nullptr && !IsPolicyNode(*node)) {
    node = node->GetParent();
  }
  return node;
}

void TfrmFormPolicy::CheckNewName(const std::string& name, const desktop::TTreeNode* self) {
  if (name.empty()) {
    throw rtl::Exception("Type the policy's name first.");
  }
  for (const auto& policy : tvPolicies->GetItems().TopLevel()) {
    if (policy.get() != self && rtl::SameText(policy->GetText(), name)) {
      throw rtl::Exception("A policy named " + policy->GetText() + " is already in the list.");
    }
  }
  if (FPermissions != nullptr) {
    FPermissions->CheckPolicyName(name, FFormName);
  }
}

void TfrmFormPolicy::CheckPolicies() {
  for (const auto& policy : tvPolicies->GetItems().TopLevel()) {
    CheckNewName(policy->GetText(), policy.get());
    core::CheckPolicyType(policy->GetText(), policy->GetImageIndex());
  }
}

// A selected policy shows its name and type, ready to be renamed or retyped.
void TfrmFormPolicy::tvPoliciesChange(rtl::TObject* /*Sender*/, desktop::TTreeNode* /*Node*/) {
  const desktop::TTreeNode* policy = SelectedPolicy();
  if (policy == nullptr) {
    return;
  }
  edPolicyName->SetText(policy->GetText());
  const int type = policy->GetImageIndex();
  rgPolicyType->SetItemIndex(type < rgPolicyType->GetItems()->Count() ? type : -1);
}

void TfrmFormPolicy::btAddPolicyClick(rtl::TObject* /*Sender*/) {
  Reporting([this] {
    const std::string name = edPolicyName->GetText();
    CheckNewName(name, nullptr);
    desktop::TTreeNode* policy = tvPolicies->GetItems().Add(nullptr, name);
    SetNodeImage(*policy, std::max(rgPolicyType->GetItemIndex(), int{core::kPolicyEnable}));
    tvPolicies->SetSelected(policy);
  });
}

void TfrmFormPolicy::btRenamePolicyClick(rtl::TObject* /*Sender*/) {
  Reporting([this] {
    desktop::TTreeNode* policy = SelectedPolicy();
    if (policy == nullptr) {
      throw rtl::Exception("Select the policy to rename.");
    }
    const std::string name = edPolicyName->GetText();
    CheckNewName(name, policy);
    policy->SetText(name);
  });
}

void TfrmFormPolicy::btDelPolicyClick(rtl::TObject* /*Sender*/) {
  Reporting([this] {
    desktop::TTreeNode* policy = SelectedPolicy();
    if (policy == nullptr) {
      throw rtl::Exception("Select the policy to delete.");
    }
    tvPolicies->GetItems().Delete(policy);
  });
}

void TfrmFormPolicy::rgPolicyTypeClick(rtl::TObject* /*Sender*/) {
  Reporting([this] {
    desktop::TTreeNode* policy = SelectedPolicy();
    if (policy == nullptr) {
      throw rtl::Exception("Select the policy whose type to choose.");
    }
    SetNodeImage(*policy, rgPolicyType->GetItemIndex());
  });
}

void TfrmFormPolicy::btAddCompClick(rtl::TObject* /*Sender*/) {
  Reporting([this] {
    desktop::TTreeNode* policy = SelectedPolicy();
    const desktop::TTreeNode* component = tvComponents->GetSelected();
    if (policy == nullptr) {
      throw rtl::Exception("Select the policy to add the component to.");
    }
    if (component == nullptr || component->GetParent() == nullptr) {
      throw rtl::Exception("Select a component, not a class, to add to the policy.");
    }
    if (ChildNamed(*policy, component->GetText()) != nullptr) {
      throw rtl::Exception(component->GetText() + " is already in the policy " + policy->GetText() +
                           ".");
    }
    desktop::TTreeNode* child = tvPolicies->GetItems().AddChild(policy, component->GetText());
    SetNodeImage(*child, kPolicyComponentImage);
    policy->Expand(false);
  });
}

void TfrmFormPolicy::btDelCompClick(rtl::TObject* /*Sender*/) {
  Reporting([this] {
    desktop::TTreeNode* selected = tvPolicies->GetSelected();
    if (selected == nullptr || IsPolicyNode(*selected)) {
      throw rtl::Exception("Select the component to remove from its policy.");
    }
    tvPolicies->GetItems().Delete(selected);
  });
}

// OK ends the dialog only when the policies can be stored as they are.
void TfrmFormPolicy::btOKClick(rtl::TObject* /*Sender*/) {
  Reporting([this] {
    CheckPolicies();
    SetModalResult(desktop::mrOk);
  });
}

const rtl::TClassInfo& TfrmFormPolicy::StaticClassInfo() {
  using T = TfrmFormPolicy;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, desktop::TForm>("TfrmFormPolicy")
                                          .Method("tvPoliciesChange", &T::tvPoliciesChange)
                                          .Method("btAddPolicyClick", &T::btAddPolicyClick)
                                          .Method("btRenamePolicyClick", &T::btRenamePolicyClick)
                                          .Method("btDelPolicyClick", &T::btDelPolicyClick)
                                          .Method("rgPolicyTypeClick", &T::rgPolicyTypeClick)
                                          .Method("btAddCompClick", &T::btAddCompClick)
                                          .Method("btDelCompClick", &T::btDelCompClick)
                                          .Method("btOKClick", &T::btOKClick)
                                          .Field("lbComponents", &T::lbComponents)
                                          .Field("tvComponents", &T::tvComponents)
                                          .Field("btAddComp", &T::btAddComp)
                                          .Field("btDelComp", &T::btDelComp)
                                          .Field("rgPolicyType", &T::rgPolicyType)
                                          .Field("lbPolicies", &T::lbPolicies)
                                          .Field("tvPolicies", &T::tvPolicies)
                                          .Field("lbPolicyName", &T::lbPolicyName)
                                          .Field("edPolicyName", &T::edPolicyName)
                                          .Field("btAddPolicy", &T::btAddPolicy)
                                          .Field("btRenamePolicy", &T::btRenamePolicy)
                                          .Field("btDelPolicy", &T::btDelPolicy)
                                          .Field("lbMessage", &T::lbMessage)
                                          .Field("Bevel1", &T::Bevel1)
                                          .Field("btOK", &T::btOK)
                                          .Field("btCancel", &T::btCancel);
  return info;
}

}  // namespace coredesign
