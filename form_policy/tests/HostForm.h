// A host application's form for the form policy tests: the security manager (bound by each test
// to a store of either kind), the form policy of this form, the dialog component, a few controls
// that policies govern, and the button that opens the designer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SecurityManager.h"
#include "core/testing/StoreKinds.h"
#include "core/testing/StoreRows.h"
#include "form_policy/uIWFormPolicyDlg.h"
#include "platform/web/Application.h"
#include "platform/web/StdControls.h"
#include "platform/web/testing/TestSession.h"

namespace formpolicy::testing {

const rtl::TResourceTable& HostResources();
// The package's tables (pictures, the designer's page) and the host form's.
std::vector<const rtl::TResourceTable*> TestModuleTables();

class TPolicyHostForm : public web::TIWAppForm {
  RTL_CLASS(TPolicyHostForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWButton* btPolicies = nullptr;
  web::TIWButton* btSave = nullptr;
  web::TIWEdit* edName = nullptr;
  web::TIWButton* btDelete = nullptr;
  // Owned by the form.
  core::TzylSecurityManager* Manager = nullptr;
  core::TzylFormPolicy* FormPolicy = nullptr;
  TzylIWFormPolicyDlg* Dialog = nullptr;

  void PolicyHostFormCreate(rtl::TObject* Sender);
  void btPoliciesClick(rtl::TObject* Sender);
};

// A session of an application whose main form is TPolicyHostForm, its manager bound to a store
// of the kind `Store`.
template <class Store>
class PolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Store::Available()) {
      GTEST_SKIP() << Store::Name << " is not available here";
    }
    Application.SetMainFormClass<TPolicyHostForm>();
    Browser.Open();
    FHost = &Browser.ActiveFormAs<TPolicyHostForm>();
    FStore.Bind(*FHost->Manager, *FStoreOwner);
  }

  TPolicyHostForm& Host() { return *FHost; }
  core::testing::TStoreRows Rows() { return core::testing::TStoreRows(*FHost->Manager); }
  core::TzylPermissionBindary& Permissions() { return *FHost->Manager->GetPermissionBindary(); }
  // The permission table as "name|item|action|form" lines, in table order.
  std::vector<std::string> StoredRows() { return Rows().PermissionLines(); }
  // Opens the designer from the host form.
  TIWFormPolicyDesigner& OpenDesigner() {
    Browser.Click("btPolicies");
    return Browser.ActiveFormAs<TIWFormPolicyDesigner>();
  }
  TIWFormPolicyDesigner& Designer() { return Browser.ActiveFormAs<TIWFormPolicyDesigner>(); }

  Store FStore;  // declared first: its file outlives the data sets
  // Owns the store's data sets and data sources, which are no components of the host form.
  std::unique_ptr<rtl::TComponent> FStoreOwner = std::make_unique<rtl::TComponent>(nullptr);
  web::testing::TScopedModule Module{"form_policy_tests", TestModuleTables()};
  web::WebApplication Application;
  web::testing::TTestSession Browser{Application};

 private:
  TPolicyHostForm* FHost = nullptr;
};

// The keys of the tree's items as "parent/child" paths, in list order.
std::vector<std::string> TreePaths(const web::TIWTreeView& tree);

}  // namespace formpolicy::testing
