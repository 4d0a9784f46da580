// The form policy dialog component, its ignore list, and the filling of the designer's trees.
#include "form_policy/uIWFormPolicyDlg.h"

#include <exception>

#include "form_policy/RequireFormPolicy.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/TypeInfo.h"
#include "platform/web/InternalFiles.h"
#include "platform/web/KeyedItems.h"
#include "platform/web/Session.h"

namespace formpolicy {

// --- The ignore list

const rtl::TClassInfo& TControlItem::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TControlItem, rtl::TCollectionItem>("TControlItem")
          .Reference("Component", &TControlItem::FComponent);
  return info;
}

std::string TControlItem::GetDisplayName() const {
  return FComponent != nullptr ? FComponent->GetName() : "Item " + std::to_string(GetIndex());
}

void TControlItem::Assign(const rtl::TPersistent* Source) {
  const auto* other = dynamic_cast<const TControlItem*>(Source);
  if (other == nullptr) {
    throw rtl::EInvalidCast();
  }
  FComponent = other->GetComponent();
}

const rtl::TClassInfo& TControlCollection::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TControlCollection, rtl::TCollection>("TControlCollection");
  return info;
}

TControlCollection::TControlCollection(rtl::TComponent& AOwner)
    : rtl::TCollection(&AOwner, TControlItem::StaticClassInfo()) {}

TControlItem* TControlCollection::Add() {
  return static_cast<TControlItem*>(rtl::TCollection::Add());
}

TControlItem* TControlCollection::Insert(int index) {
  return static_cast<TControlItem*>(rtl::TCollection::Insert(index));
}

TControlItem* TControlCollection::GetItem(int index) const {
  return static_cast<TControlItem*>(rtl::TCollection::GetItem(index));
}

void TControlCollection::SetItem(int index, const TControlItem* value) {
  GetItem(index)->Assign(value);
}

bool TControlCollection::IsIgnored(const rtl::TComponent* Component) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (Component != nullptr && GetItem(i)->GetComponent() == Component) {
      return true;
    }
  }
  return false;
}

// --- The component

const rtl::TClassInfo& TzylIWFormPolicyDlg::StaticClassInfo() {
  using T = TzylIWFormPolicyDlg;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, rtl::TComponent>("TzylIWFormPolicyDlg")
          .Reference("FormPolicy", &T::FZylFormPolicy)
          .Property("FormName", &T::FFormName)
          .SubObject("IgnoreList", [](const T& d) { return &d.FIgnoreList; })
          .Event("OnFilterComponent", &T::FZylFilterComponent);
  return info;
}

TzylIWFormPolicyDlg::TzylIWFormPolicyDlg(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  web::gInternalFiles.Add("IW_GFX_user", "/files/user.gif");
  web::gInternalFiles.Add("IW_GFX_disable", "/files/disable.gif");
  web::gInternalFiles.Add("IW_GFX_hide", "/files/hide.gif");
  web::gInternalFiles.Add("IW_GFX_custom", "/files/custom.gif");
  web::gInternalFiles.Add("IW_GFX_readonly", "/files/readonly.gif");
  web::gInternalFiles.Add("IW_GFX_component", "/files/component.gif");
  web::gInternalFiles.Add("IW_GFX_comptype", "/files/comptype.gif");
  web::gInternalFiles.Add("IW_GFX_policy", "/files/policy.gif");
}

void TzylIWFormPolicyDlg::Execute() {
  core::TzylFormPolicy& formPolicy = RequireFormPolicy(FZylFormPolicy);
  const rtl::TComponent* policyForm = formPolicy.GetOwner();
  if (policyForm == nullptr) {
    throw rtl::Exception("The Form Policy must be placed on a form");
  }
  if (GetOwner() == nullptr) {
    throw rtl::Exception("The Form Policy dialog must be placed on a form");
  }
  web::Session& session = web::SessionOf(*this);
  std::unique_ptr<TIWFormPolicyDesigner> designer = session.CreateForm<TIWFormPolicyDesigner>();
  // Whatever fails while the designer is filled, it is shown with what it holds.
  std::exception_ptr failure;
  try {
    designer->SetFormPolicy(&formPolicy);
    designer->SetFormName(policyForm->GetName());
    core::TzylPolicy& policies = *formPolicy.GetPolicies();
    AddComponents(rtl::As<web::TIWAppForm>(*GetOwner()), *designer);
    formPolicy.LoadPolicies(policyForm->GetName());
    AddPolicies(*designer, policies);
    designer->FZylPolicy = &policies;
    designer->ParentFormName = GetOwner()->GetName();
  } catch (...) {
    failure = std::current_exception();
  }
  session.Show(std::move(designer));
  if (failure) {
    std::rethrow_exception(failure);
  }
}

void TzylIWFormPolicyDlg::AddComponents(web::TIWAppForm& form, TIWFormPolicyDesigner& designer) {
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    rtl::TComponent& component = *form.GetComponent(i);
    if (FIgnoreList.IsIgnored(&component)) {
      continue;
    }
    const bool candidate = rtl::IsPublishedProp(component, "Enabled") ||
                           rtl::IsPublishedProp(component, "Visible") ||
                           rtl::IsPublishedProp(component, "ReadOnly");
    if (!candidate) {
      continue;
    }
    bool allow = true;
    FZylFilterComponent(this, &component, allow);
    if (allow) {
      AddToList(designer, component.GetName(), component.ClassName());
    }
  }
}

void TzylIWFormPolicyDlg::AddToList(TIWFormPolicyDesigner& designer,
                                    const std::string& componentName,
                                    const std::string& className) {
  if (componentName.empty() || className.empty()) {
    return;
  }
  web::TIWTreeView& tree = *designer.tvComponents;
  bool listed = false;
  const int count = tree.GetItemCount();
  for (int i = 0; i < count; ++i) {
    // Only class nodes: a component may bear a class's name.
    web::TIWTreeViewItem& item = *tree.GetItem(i);
    if (item.GetParent() == nullptr && web::KeyOf(item) == className) {
      TIWFormPolicyDesigner::AddComponentItem(tree, &item, componentName);
      listed = true;
    }
  }
  if (!listed) {
    web::TIWTreeViewItem* classNode = web::AddKeyedItem(tree, nullptr, className);
    web::SetItemImage(*classNode, "/files/comptype.gif", true);
    TIWFormPolicyDesigner::AddComponentItem(tree, classNode, componentName);
  }
  for (int i = 0; i < tree.GetItemCount(); ++i) {
    tree.GetItem(i)->SetName("li" + std::to_string(i));
  }
}

void TzylIWFormPolicyDlg::AddPolicies(TIWFormPolicyDesigner& designer,
                                      const core::TzylPolicy& policies) {
  web::TIWTreeView& tree = *designer.tvPolicies;
  for (int i = 0; i < policies.GetCount(); ++i) {
    const core::TzylPolicyItem& policy = *policies.GetItem(i);
    web::TIWTreeViewItem* item =
        TIWFormPolicyDesigner::AddPolicyItem(tree, policy.GetPolicyName(), policy.GetPolicyType());
    const rtl::TStringList& names = *policy.GetComponentNames();
    for (int j = 0; j < names.Count(); ++j) {
      TIWFormPolicyDesigner::AddComponentItem(tree, item, names[j]);
    }
  }
}

void RegisterFormPolicyDialogClasses() {
  rtl::RegisterClass(TzylIWFormPolicyDlg::StaticClassInfo());
}

}  // namespace formpolicy
