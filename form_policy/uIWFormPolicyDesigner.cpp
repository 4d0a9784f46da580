// The form policy designer: creation, the render pass, the selection of its two trees and the
// handlers that add, type, fill, delete and store policies.
#include "form_policy/uIWFormPolicyDesigner.h"

#include "core/SecurityManager.h"
#include "form_policy/RequireFormPolicy.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TypeInfo.h"
#include "platform/web/KeyedItems.h"

namespace formpolicy {
namespace {

constexpr const char* kComponentImage = "/files/component.gif";

bool IsPolicy(const web::TIWTreeViewItem& item) {
  return item.GetParent() == nullptr;
}

}  // namespace

const char* PolicyTypeImage(int policyType) {
  static const char* const images[] = {"/files/disable.gif", "/files/hide.gif", "/files/custom.gif",
                                       "/files/readonly.gif"};
  return policyType >= 0 && policyType < 4 ? images[policyType] : nullptr;
}

const rtl::TClassInfo& TIWFormPolicyDesigner::StaticClassInfo() {
  using T = TIWFormPolicyDesigner;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, web::TIWAppForm>("TIWFormPolicyDesigner")
          .Field("IWRegion2", &T::IWRegion2)
          .Field("IWImageFile1", &T::IWImageFile1)
          .Field("lbFormPolicy", &T::lbFormPolicy)
          .Field("IWRegion1", &T::IWRegion1)
          .Field("edAddPolicy", &T::edAddPolicy)
          .Field("btAddPolicy", &T::btAddPolicy)
          .Field("btDelPolicy", &T::btDelPolicy)
          .Field("lbWarning", &T::lbWarning)
          .Field("lbPolicies", &T::lbPolicies)
          .Field("tvPolicies", &T::tvPolicies)
          .Field("rgPolicyType", &T::rgPolicyType)
          .Field("btAddComp", &T::btAddComp)
          .Field("btDelComp", &T::btDelComp)
          .Field("lbComponents", &T::lbComponents)
          .Field("tvComponents", &T::tvComponents)
          .Field("btOK", &T::btOK)
          .Field("btCancel", &T::btCancel)
          .Method("IWAppFormCreate", &T::IWAppFormCreate)
          .Method("IWAppFormRender", &T::IWAppFormRender)
          .Method("tvPoliciesTreeItemClick", &T::tvPoliciesTreeItemClick)
          .Method("tvComponentsTreeItemClick", &T::tvComponentsTreeItemClick)
          .Method("edAddPolicyAsyncKeyUp", &T::edAddPolicyAsyncKeyUp)
          .Method("btAddPolicyClick", &T::btAddPolicyClick)
          .Method("btDelPolicyClick", &T::btDelPolicyClick)
          .Method("rgPolicyTypeClick", &T::rgPolicyTypeClick)
          .Method("btAddCompClick", &T::btAddCompClick)
          .Method("btDelCompClick", &T::btDelCompClick)
          .Method("btOKClick", &T::btOKClick)
          .Method("btCancelClick", &T::btCancelClick);
  return info;
}

// --- Items

web::TIWTreeViewItem* TIWFormPolicyDesigner::AddPolicyItem(web::TIWTreeView& tree,
                                                           const std::string& name,
                                                           int policyType) {
  web::TIWTreeViewItem* item = web::AddKeyedItem(tree, nullptr, name);
  item->SetTag(policyType);
  if (const char* image = PolicyTypeImage(policyType)) {
    web::SetItemImage(*item, image, true);
  }
  return item;
}

web::TIWTreeViewItem* TIWFormPolicyDesigner::AddComponentItem(web::TIWTreeView& tree,
                                                              web::TIWTreeViewItem* parent,
                                                              const std::string& name) {
  web::TIWTreeViewItem* item = web::AddKeyedItem(tree, parent, name);
  item->SetTag(-1);
  web::SetItemImage(*item, kComponentImage, false);
  return item;
}

// --- Creation and rendering

void TIWFormPolicyDesigner::IWAppFormCreate(rtl::TObject*) {
  // The item texts carry their pictures as markup.
  if (rtl::IsPublishedProp(*rgPolicyType, "RawText")) {
    rtl::SetPropValue(*rgPolicyType, "RawText", true);
  }
  PoliciesIndex = -1;
  ComponentsIndex = -1;
  rgPolicyType->SetItemIndex(-1);
  lbWarning->SetCaption("");
  btAddPolicy->SetEnabled(false);
}

void TIWFormPolicyDesigner::IWAppFormRender(rtl::TObject*) {
  web::TIWTreeViewItem* selected = Remembered(*tvPolicies, PoliciesIndex);
  if (selected == nullptr) {
    btDelPolicy->SetEnabled(false);
    rgPolicyType->SetEnabled(false);
    btDelComp->SetEnabled(false);
  } else {
    tvPolicies->SetSelectedItem(selected);
    btDelPolicy->SetEnabled(IsPolicy(*selected));
    btDelComp->SetEnabled(!IsPolicy(*selected));
    rgPolicyType->SetEditable(IsPolicy(*selected));
  }
  const web::TIWTreeViewItem* component = tvComponents->GetSelectedItem();
  btAddComp->SetEnabled(selected != nullptr && IsPolicy(*selected) && ComponentsIndex >= 0 &&
                        component != nullptr && !IsPolicy(*component));
}

// --- Selection

web::TIWTreeViewItem* TIWFormPolicyDesigner::Remembered(const web::TIWTreeView& tree, int index) {
  return index >= 0 && index < tree.GetItemCount() ? tree.GetItem(index) : nullptr;
}

void TIWFormPolicyDesigner::SelectTVItem(web::TIWTreeViewItem& item, web::TIWTreeView& tree,
                                         int previousIndex) {
  if (web::TIWTreeViewItem* previous = Remembered(tree, previousIndex)) {
    web::UnmarkSelected(*previous);
  }
  web::MarkSelected(item);
}

void TIWFormPolicyDesigner::ClearPolicySelection() {
  PoliciesIndex = -1;
  tvPolicies->SetSelectedItem(nullptr);
}

void TIWFormPolicyDesigner::tvPoliciesTreeItemClick(rtl::TObject*,
                                                    web::TIWTreeViewItem* ATreeViewItem) {
  SelectTVItem(*ATreeViewItem, *tvPolicies, PoliciesIndex);
  PoliciesIndex = ATreeViewItem->GetIndex();
  const bool isPolicy = IsPolicy(*ATreeViewItem);
  rgPolicyType->SetEnabled(isPolicy);
  // A stored type past the four the radio group offers chooses none of them.
  const bool offered = isPolicy && PolicyTypeImage(ATreeViewItem->GetTag()) != nullptr;
  rgPolicyType->SetItemIndex(offered ? ATreeViewItem->GetTag() : -1);
}

void TIWFormPolicyDesigner::tvComponentsTreeItemClick(rtl::TObject*,
                                                      web::TIWTreeViewItem* ATreeViewItem) {
  SelectTVItem(*ATreeViewItem, *tvComponents, ComponentsIndex);
  ComponentsIndex = ATreeViewItem->GetIndex();
  tvComponents->SetSelectedItem(ATreeViewItem);
}

// --- Policies

void TIWFormPolicyDesigner::edAddPolicyAsyncKeyUp(rtl::TObject*, rtl::TStrings*) {
  btAddPolicy->SetEnabled(!edAddPolicy->GetText().empty());
}

void TIWFormPolicyDesigner::btAddPolicyClick(rtl::TObject*) {
  const std::string name = edAddPolicy->GetText();
  if (name.empty()) {
    return;
  }
  for (int i = 0; i < tvPolicies->GetItemCount(); ++i) {
    const web::TIWTreeViewItem& item = *tvPolicies->GetItem(i);
    if (IsPolicy(item) && rtl::SameText(std::string(web::KeyOf(item)), name)) {
      lbWarning->SetCaption("Policyname already exists.");
      return;
    }
  }
  // A plain permission's or another form's policy's name is refused here already, not only at OK.
  Permissions().CheckPolicyName(name, ParentFormName);
  web::TIWTreeViewItem* item = AddPolicyItem(*tvPolicies, name, -1);
  SelectTVItem(*item, *tvPolicies, PoliciesIndex);
  PoliciesIndex = item->GetIndex();
  tvPolicies->SetSelectedItem(item);
  lbWarning->SetCaption("");
}

void TIWFormPolicyDesigner::btDelPolicyClick(rtl::TObject*) {
  const web::TIWTreeViewItem* selected = Remembered(*tvPolicies, PoliciesIndex);
  if (selected == nullptr || !IsPolicy(*selected)) {
    return;
  }
  // Deletes only a stored policy of that form; one added in this visit touches no storage.
  RequireFormPolicy(FZYLFormPolicy).DeletePolicy(FFormName, std::string(web::KeyOf(*selected)));
  tvPolicies->DeleteItem(PoliciesIndex);
  ClearPolicySelection();
}

void TIWFormPolicyDesigner::rgPolicyTypeClick(rtl::TObject*) {
  web::TIWTreeViewItem* selected = Remembered(*tvPolicies, PoliciesIndex);
  if (selected == nullptr || !IsPolicy(*selected)) {
    return;
  }
  const int policyType = rgPolicyType->GetItemIndex();
  selected->SetTag(policyType);
  if (const char* image = PolicyTypeImage(policyType)) {
    web::SetItemImage(*selected, image, true);
  }
}

// --- Components of a policy

void TIWFormPolicyDesigner::btAddCompClick(rtl::TObject*) {
  web::TIWTreeViewItem* policy = Remembered(*tvPolicies, PoliciesIndex);
  const web::TIWTreeViewItem* component = Remembered(*tvComponents, ComponentsIndex);
  if (policy == nullptr || component == nullptr || !IsPolicy(*policy) || IsPolicy(*component)) {
    return;
  }
  // The policy keeps the selection and the mark, so that further components can follow.
  AddComponentItem(*tvPolicies, policy, std::string(web::KeyOf(*component)));
}

void TIWFormPolicyDesigner::btDelCompClick(rtl::TObject*) {
  const web::TIWTreeViewItem* selected = Remembered(*tvPolicies, PoliciesIndex);
  if (selected == nullptr || IsPolicy(*selected)) {
    return;
  }
  tvPolicies->DeleteItem(PoliciesIndex);
  ClearPolicySelection();
}

// --- Storing

core::TzylPermissionBindary& TIWFormPolicyDesigner::Permissions() const {
  return *RequireFormPolicy(FZylPolicy.GetFormPolicy()).RequireManager().GetPermissionBindary();
}

void TIWFormPolicyDesigner::SavePolicies() {
  for (int i = 0; i < tvPolicies->GetItemCount(); ++i) {
    const web::TIWTreeViewItem& item = *tvPolicies->GetItem(i);
    if (IsPolicy(item) && item.GetTag() < 0) {
      throw rtl::Exception("Choose a policy type for the policy " + std::string(web::KeyOf(item)) +
                           ".");
    }
  }
  core::TzylPermissionBindary& permissions = Permissions();
  core::TzylPolicy& policies = *FZylPolicy.Get();
  policies.Clear();
  for (int i = 0; i < tvPolicies->GetItemCount(); ++i) {
    const web::TIWTreeViewItem& item = *tvPolicies->GetItem(i);
    if (!IsPolicy(item)) {
      continue;
    }
    core::TzylPolicyItem& policy = *policies.Add();
    policy.SetPolicyName(std::string(web::KeyOf(item)));
    policy.SetPolicyType(item.GetTag());
    // Its components follow it in the flat list, in the order they were added.
    for (int j = i + 1; j < tvPolicies->GetItemCount(); ++j) {
      if (tvPolicies->GetItem(j)->GetParent() == &item) {
        policy.GetComponentNames()->Add(std::string(web::KeyOf(*tvPolicies->GetItem(j))));
      }
    }
  }
  permissions.StorePolicies(policies, ParentFormName);
}

void TIWFormPolicyDesigner::btOKClick(rtl::TObject*) {
  SavePolicies();
  Release();
}

void TIWFormPolicyDesigner::btCancelClick(rtl::TObject*) {
  Release();
}

}  // namespace formpolicy
