// A host application's main form for the dialog's tests: it holds a security manager on an
// in-memory store and the dialog component, opens the dialog from a button, and records the
// dialog's events as a host would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SecurityManager.h"
#include "core/testing/StoreRows.h"
#include "platform/web/Application.h"
#include "platform/web/StdControls.h"
#include "platform/web/testing/TestSession.h"
#include "security_dialog/uIWSecDlg.h"
#include "security_dialog/uIWSecDlgForm.h"

namespace secdlg::testing {

const rtl::TResourceTable& HostResources();

using Paths = std::vector<std::string>;

class THostForm : public web::TIWAppForm {
  RTL_CLASS(THostForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWButton* btSecurity = nullptr;
  core::TzylSecurityManager* Manager = nullptr;
  TzylIWSecurityDlg* Dialog = nullptr;
  bool LastExecuteResult = true;
  // "event:name" with the sender checked to be the dialog.
  std::vector<std::string> Events;

  void HostFormCreate(rtl::TObject* Sender);
  void btSecurityClick(rtl::TObject* Sender);
  void DialogUserAdded(rtl::TObject* Sender, std::string UserName);
  void DialogUserEdited(rtl::TObject* Sender, std::string UserName);
  void DialogUserDeleted(rtl::TObject* Sender, std::string UserName);
  void DialogGroupAdded(rtl::TObject* Sender, std::string GroupName);
  void DialogGroupEdited(rtl::TObject* Sender, std::string GroupName);
  void DialogGroupDeleted(rtl::TObject* Sender, std::string GroupName);

 private:
  void Record(const char* what, rtl::TObject* sender, const std::string& name);
};

// A session of an application whose main form is THostForm.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest();
  // The host form stays shown below the pages it opens.
  THostForm& Host() { return *FHost; }
  // Rows written straight into the host's store.
  core::testing::TStoreRows Rows() { return core::testing::TStoreRows(*FHost->Manager); }
  // Opens the administration page from the host form.
  TIWSecDlgForm& OpenDialog();
  // The keys of the tree's items as "parent/child" paths, in list order.
  static std::vector<std::string> TreePaths(const web::TIWTreeView& tree);

  web::testing::TScopedModule Module;
  web::WebApplication Application;
  web::testing::TTestSession Browser{Application};

 private:
  THostForm* FHost = nullptr;
};

}  // namespace secdlg::testing
