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
  Dialog->SetOnUserDeleted(TzylUserEvent(this, &THostForm::DialogUserDeleted));
}

void THostForm::btSecurityClick(rtl::TObject*) {
  LastExecuteResult = Dialog->Execute();
}

void THostForm::DialogUserDeleted(rtl::TObject* Sender, std::string UserName) {
  Events.push_back((Sender == Dialog ? "deleted:" : "deleted by another sender:") + UserName);
}

namespace {
void AppendRow(core::TzylBindary& bindary, const std::string& column, const std::string& value) {
  db::TDataSet& dataSet = *bindary.GetDataSet();
  dataSet.Open();
  dataSet.Append();
  dataSet.FieldByName(column)->SetAsString(value);
  dataSet.Post();
}
}  // namespace

void THostForm::AddUser(const std::string& name) {
  AppendRow(*Manager->GetUserBindary(), Manager->GetUserBindary()->GetUserNameField(), name);
}

void THostForm::AddPermission(const std::string& name) {
  AppendRow(*Manager->GetPermissionBindary(), Manager->GetPermissionBindary()->GetPermissionField(),
            name);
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

}  // namespace secdlg::testing
