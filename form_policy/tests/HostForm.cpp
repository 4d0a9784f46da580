// The test host form and the form policy fixture.
#include "form_policy/tests/HostForm.h"

#include "form_policy/FormResources.h"
#include "package/PackageResources.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/KeyedItems.h"

namespace formpolicy::testing {

const rtl::TClassInfo& TPolicyHostForm::StaticClassInfo() {
  using T = TPolicyHostForm;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, web::TIWAppForm>("TPolicyHostForm")
                                          .Field("btPolicies", &T::btPolicies)
                                          .Field("btSave", &T::btSave)
                                          .Field("edName", &T::edName)
                                          .Field("btDelete", &T::btDelete)
                                          .Method("PolicyHostFormCreate", &T::PolicyHostFormCreate)
                                          .Method("btPoliciesClick", &T::btPoliciesClick);
  return info;
}

void TPolicyHostForm::PolicyHostFormCreate(rtl::TObject*) {
  Manager = new core::TzylSecurityManager(this);
  FormPolicy = new core::TzylFormPolicy(this);
  FormPolicy->SetSecurityManager(Manager);
  Dialog = new TzylIWFormPolicyDlg(this);
  Dialog->SetFormPolicy(FormPolicy);
}

void TPolicyHostForm::btPoliciesClick(rtl::TObject*) {
  Dialog->Execute();
}

std::vector<const rtl::TResourceTable*> TestModuleTables() {
  return {&FormResources(), &pkg::ImageResources(), &HostResources()};
}

std::vector<std::string> TreePaths(const web::TIWTreeView& tree) {
  std::vector<std::string> paths;
  for (int i = 0; i < tree.GetItemCount(); ++i) {
    const web::TIWTreeViewItem& item = *tree.GetItem(i);
    const web::TIWTreeViewItem* parent = item.GetParent();
    paths.push_back(parent != nullptr
                        ? std::string(web::KeyOf(*parent)) + "/" + std::string(web::KeyOf(item))
                        : std::string(web::KeyOf(item)));
  }
  return paths;
}

}  // namespace formpolicy::testing
