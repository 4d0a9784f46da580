// The test host form and the dialog fixture.
#include "security_dialog/tests/HostForm.h"

#include "core/DefaultStore.h"
#include "package/PackageResources.h"
#include "platform/rtl/ClassBuilder.h"
#include "security_dialog/FormResources.h"

namespace secdlg::testing {

const rtl::TClassInfo& THostForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<THostForm, web::TIWAppForm>("THostForm")
                                          .Field("btSecurity", &THostForm::btSecurity)
                                          .Method("HostFormCreate", &THostForm::HostFormCreate)
                                          .Method("btSecurityClick", &THostForm::btSecurityClick);
  return info;
}

void THostForm::HostFormCreate(rtl::TObject*) {
  Manager = new core::TzylSecurityManager(this);
  core::BindMemoryStore(*Manager, *this);
  Dialog = new TzylIWSecurityDlg(this);
  Dialog->SetSecurityManager(Manager);
  Dialog->SetOnUserAdded(TzylUserEvent(this, &THostForm::DialogUserAdded));
  Dialog->SetOnUserEdited(TzylUserEvent(this, &THostForm::DialogUserEdited));
  Dialog->SetOnUserDeleted(TzylUserEvent(this, &THostForm::DialogUserDeleted));
  Dialog->SetOnGroupAdded(TzylGroupEvent(this, &THostForm::DialogGroupAdded));
  Dialog->SetOnGroupEdited(TzylGroupEvent(this, &THostForm::DialogGroupEdited));
  Dialog->SetOnGroupDeleted(TzylGroupEvent(this, &THostForm::DialogGroupDeleted));
}

void THostForm::btSecurityClick(rtl::TObject*) {
  LastExecuteResult = Dialog->Execute();
}

void THostForm::Record(const char* what, rtl::TObject* sender, const std::string& name) {
  Events.push_back(std::string(what) + (sender == Dialog ? ":" : " by another sender:") + name);
}
void THostForm::DialogUserAdded(rtl::TObject* Sender, std::string UserName) {
  Record("added", Sender, UserName);
}
void THostForm::DialogUserEdited(rtl::TObject* Sender, std::string UserName) {
  Record("edited", Sender, UserName);
}
void THostForm::DialogUserDeleted(rtl::TObject* Sender, std::string UserName) {
  Record("deleted", Sender, UserName);
}
void THostForm::DialogGroupAdded(rtl::TObject* Sender, std::string GroupName) {
  Record("group added", Sender, GroupName);
}
void THostForm::DialogGroupEdited(rtl::TObject* Sender, std::string GroupName) {
  Record("group edited", Sender, GroupName);
}
void THostForm::DialogGroupDeleted(rtl::TObject* Sender, std::string GroupName) {
  Record("group deleted", Sender, GroupName);
}

DialogTest::DialogTest()
    : Module("security_dialog_tests",
             {&FormResources(), &pkg::ImageResources(), &HostResources()}) {
  Application.SetMainFormClass<THostForm>();
  Browser.Open();
  FHost = &Browser.ActiveFormAs<THostForm>();
}

TIWSecDlgForm& DialogTest::OpenDialog() {
  Browser.Click("btSecurity");
  return Browser.ActiveFormAs<TIWSecDlgForm>();
}

std::vector<std::string> DialogTest::TreePaths(const web::TIWTreeView& tree) {
  std::vector<std::string> paths;
  for (int i = 0; i < tree.GetItemCount(); ++i) {
    const web::TIWTreeViewItem& item = *tree.GetItem(i);
    const std::string key(web::KeyOf(item));
    paths.push_back(
        item.GetParent() != nullptr ? std::string(web::KeyOf(*item.GetParent())) + "/" + key : key);
  }
  return paths;
}

}  // namespace secdlg::testing
