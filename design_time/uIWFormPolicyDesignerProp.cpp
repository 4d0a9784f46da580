// The Policies editor: filling the dialog's two trees from the designed form and the store, and
// writing the policy tree back.
#include "design_time/uIWFormPolicyDesignerProp.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/SecurityManager.h"
#include "design_time/DataSetStates.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace dt {
namespace {

// A component qualifies for a policy when its class publishes one of these, in this order.
constexpr const char* kQualifyingProperties[] = {"Enabled", "Visible", "TabVisible"};

bool Qualifies(const rtl::TComponent& component) {
  return std::any_of(
      std::begin(kQualifyingProperties), std::end(kQualifyingProperties),
      [&](const char* name) { return component.ClassInfo().FindProperty(name) != nullptr; });
}

// What the policy tree changed of the stored `policies`, each node's data being the policy it was
// made from: a node with another name renames its policy, a policy without a node is deleted.
core::TPolicyEdits EditsOf(const desktop::TTreeView& tree, const core::TzylPolicy& policies) {
  core::TPolicyEdits edits;
  const auto& nodes = tree.GetItems().TopLevel();
  for (int i = 0; i < policies.GetCount(); ++i) {
    const core::TzylPolicyItem* policy = policies.GetItem(i);
    const auto node = std::find_if(nodes.begin(), nodes.end(),
                                   [&](const auto& each) { return each->GetData() == policy; });
    if (node == nodes.end()) {
      edits.Deleted.push_back(policy->GetPolicyName());
    } else if ((*node)->GetText() != policy->GetPolicyName()) {
      edits.Renamed.emplace_back(policy->GetPolicyName(), (*node)->GetText());
    }
  }
  return edits;
}

}  // namespace

db::TDataSet& RequirePermissionDataSet(const core::TzylFormPolicy& formPolicy) {
  core::TzylSecurityManager* manager = formPolicy.GetSecurityManager();
  if (manager == nullptr) {
    throw rtl::Exception("You must specify a SecurityManager.");
  }
  db::TDataSource* source = manager->GetPermissionBindary()->GetDataSource();
  if (source == nullptr) {
    throw rtl::Exception(
        "You must specify a DataSource for the SecurityManager's PermissionBindary.");
  }
  db::TDataSet* dataSet = source->GetDataSet();
  if (dataSet == nullptr) {
    throw rtl::Exception(
        "You must specify a DataSet for the DataSource of the SecurityManager's "
        "PermissionBindary.");
  }
  return *dataSet;
}

bool TzylIWFormPolicyProperty::AllEqual() {
  return true;
}

void TzylIWFormPolicyProperty::Edit() {
  core::TzylPolicy& policies = Policies();
  core::TzylFormPolicy& formPolicy = *policies.GetFormPolicy();
  TDataSetStates states({&RequirePermissionDataSet(formPolicy)});
  // The store's operations open a closed data set and leave it open.
  states.OpenAll();
  const std::unique_ptr<coredesign::TfrmFormPolicy> dialog = coredesign::TfrmFormPolicy::Create();
  AddComponents(*dialog->tvComponents);
  const rtl::TComponent* form = formPolicy.GetOwner();
  formPolicy.LoadPolicies(form != nullptr ? form->GetName() : std::string());
  AddPolicies(*dialog->tvPolicies, policies);
  dialog->SetStore(formPolicy.RequireManager().GetPermissionBindary(),
                   GetDesigner().GetRoot().GetName());
  if (dialog->ShowModal() == desktop::mrOk) {
    SavePolicies(*dialog->tvPolicies, policies);
    Modified();
  }
}

ide::TPropertyAttributes TzylIWFormPolicyProperty::GetAttributes() {
  return (TPropertyEditor::GetAttributes() | ide::paDialog | ide::paRevertable) &
         ~ide::TPropertyAttributes{ide::paSubProperties};
}

std::string TzylIWFormPolicyProperty::GetValue() {
  return "(TzylPolicy)";
}

void TzylIWFormPolicyProperty::SetValue(const std::string& /*Value*/) {}

int TzylIWFormPolicyProperty::GetClassImage(const std::string& ClassName) {
  static const std::pair<const char*, int> kImages[] = {
      {"TLABEL", 1},   {"TDBTEXT", 1},    {"TEDIT", 2},       {"TDBEDIT", 2},      {"TBUTTON", 3},
      {"TBITBTN", 3},  {"TCHECKBOX", 4},  {"TDBCHECKBOX", 4}, {"TRADIOBUTTON", 5}, {"TMENUITEM", 6},
      {"TLISTBOX", 7}, {"TDBLISTBOX", 7}, {"TMEMO", 8},       {"TDBMEMO", 8}};
  const std::string upper = rtl::UpperCase(ClassName);
  for (const auto& [name, image] : kImages) {
    if (upper == name) {
      return image;
    }
  }
  return 9;
}

void TzylIWFormPolicyProperty::AddToList(desktop::TTreeView& Tree, const std::string& CompName,
                                         const std::string& ClassName) {
  if (CompName.empty() || ClassName.empty()) {
    return;
  }
  desktop::TTreeNodes& nodes = Tree.GetItems();
  for (const auto& node : nodes.TopLevel()) {
    if (node->GetText() == ClassName) {
      nodes.AddChild(node.get(), CompName);
      return;
    }
  }
  desktop::TTreeNode* classNode = nodes.Add(nullptr, ClassName);
  coredesign::SetNodeImage(*classNode, GetClassImage(ClassName));
  nodes.AddChild(classNode, CompName);
}

void TzylIWFormPolicyProperty::AddComponents(desktop::TTreeView& Tree) {
  const rtl::TComponent& root = GetDesigner().GetRoot();
  for (int i = 0; i < root.GetComponentCount(); ++i) {
    const rtl::TComponent& component = *root.GetComponent(i);
    if (Qualifies(component)) {
      AddToList(Tree, component.GetName(), component.ClassName());
    }
  }
  Tree.FullExpand();
  // The class listed first stays selected wherever the sort puts it.
  Tree.SetSelected(Tree.GetItems().GetFirstNode());
  Tree.AlphaSort(true);
}

void TzylIWFormPolicyProperty::AddPolicies(desktop::TTreeView& Tree,
                                           const core::TzylPolicy& Policies) {
  const rtl::TComponent& root = GetDesigner().GetRoot();
  desktop::TTreeNodes& nodes = Tree.GetItems();
  for (int i = 0; i < Policies.GetCount(); ++i) {
    const core::TzylPolicyItem& policy = *Policies.GetItem(i);
    desktop::TTreeNode* node = nodes.Add(nullptr, policy.GetPolicyName());
    coredesign::SetNodeImage(*node, policy.GetPolicyType());
    // Tells SavePolicies which stored policy the node stands for, however it is renamed.
    node->SetData(const_cast<core::TzylPolicyItem*>(&policy));
    const rtl::TStringList& names = *policy.GetComponentNames();
    for (int j = 0; j < names.Count(); ++j) {
      // A name the form no longer has is left out, and so dropped at the next save.
      if (root.FindComponent(names[j]) != nullptr) {
        coredesign::SetNodeImage(*nodes.AddChild(node, names[j]),
                                 coredesign::kPolicyComponentImage);
      }
    }
  }
  Tree.FullExpand();
}

void TzylIWFormPolicyProperty::SavePolicies(const desktop::TTreeView& Tree,
                                            core::TzylPolicy& Policies) {
  core::TzylFormPolicy& formPolicy = *Policies.GetFormPolicy();
  TDataSetStates states({&RequirePermissionDataSet(formPolicy)});
  states.OpenAll();
  const std::string formName = GetDesigner().GetRoot().GetName();
  // Read before the nodes' policies are cleared away.
  const core::TPolicyEdits edits = EditsOf(Tree, Policies);
  Policies.Clear();
  for (const auto& node : Tree.GetItems().TopLevel()) {
    core::TzylPolicyItem& policy = *Policies.Add();
    policy.SetPolicyName(node->GetText());
    policy.SetPolicyType(node->GetImageIndex());
    for (int i = 0; i < node->GetCount(); ++i) {
      policy.GetComponentNames()->Add(node->GetItem(i)->GetText());
    }
  }
  formPolicy.RequireManager().GetPermissionBindary()->StorePolicies(Policies, formName, edits);
}

core::TzylPolicy& TzylIWFormPolicyProperty::Policies() const {
  return rtl::As<core::TzylPolicy>(*PropOf(0).GetObject(GetComponent(0)));
}

const rtl::TClassInfo& TzylIWFormPolicyProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylIWFormPolicyProperty, ide::TPropertyEditor>(
          "TzylIWFormPolicyProperty");
  return info;
}

}  // namespace dt
