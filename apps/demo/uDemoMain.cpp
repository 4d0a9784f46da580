// The main page's handlers and the audit trail fed by the administration page's events. Removed
// users are not taken from OnUserDeleted: the session records them from the users table's deletes,
// since the Membership page's Remove deletes a user without that event.
#include "apps/demo/uDemoMain.h"

#include "apps/demo/DemoSession.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/uDemoDocuments.h"
#include "platform/rtl/ClassBuilder.h"

namespace demo {

const rtl::TClassInfo& TDemoMainForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDemoMainForm, web::TIWAppForm>("TDemoMainForm")
          .Field("lbTitle", &TDemoMainForm::lbTitle)
          .Field("lbSignedIn", &TDemoMainForm::lbSignedIn)
          .Field("btSecuritySettings", &TDemoMainForm::btSecuritySettings)
          .Field("btSignOut", &TDemoMainForm::btSignOut)
          .Field("btDocuments", &TDemoMainForm::btDocuments)
          .Field("lbLastEvent", &TDemoMainForm::lbLastEvent)
          .Field("lbAuditTitle", &TDemoMainForm::lbAuditTitle)
          .Method("DemoMainFormCreate", &TDemoMainForm::DemoMainFormCreate)
          .Method("DemoMainFormRender", &TDemoMainForm::DemoMainFormRender)
          .Method("btSecuritySettingsClick", &TDemoMainForm::btSecuritySettingsClick)
          .Method("btSignOutClick", &TDemoMainForm::btSignOutClick)
          .Method("btDocumentsClick", &TDemoMainForm::btDocumentsClick);
  return info;
}

void TDemoMainForm::DemoMainFormCreate(rtl::TObject* /*Sender*/) {
  SecurityDlg = new secdlg::TzylIWSecurityDlg(this);
  SecurityDlg->SetSecurityManager(&DemoSessionOf(GetSession()).Manager());
  SecurityDlg->SetOnUserAdded(secdlg::TzylUserEvent(this, &TDemoMainForm::SecurityDlgUserAdded));
  SecurityDlg->SetOnUserEdited(secdlg::TzylUserEvent(this, &TDemoMainForm::SecurityDlgUserEdited));
  SecurityDlg->SetOnGroupAdded(secdlg::TzylGroupEvent(this, &TDemoMainForm::SecurityDlgGroupAdded));
  SecurityDlg->SetOnGroupEdited(
      secdlg::TzylGroupEvent(this, &TDemoMainForm::SecurityDlgGroupEdited));
  SecurityDlg->SetOnGroupDeleted(
      secdlg::TzylGroupEvent(this, &TDemoMainForm::SecurityDlgGroupDeleted));
  for (int i = 0; i < kAuditLines; ++i) {
    auto* line = new web::TIWLabel(this);
    line->SetName("lbAudit" + std::to_string(i));
    line->SetLeft(16);
    line->SetTop(lbAuditTitle->GetTop() + 24 + 18 * i);
    AuditLines.push_back(line);
  }
}

void TDemoMainForm::DemoMainFormRender(rtl::TObject* /*Sender*/) {
  TDemoSession& data = DemoSessionOf(GetSession());
  // Shown again: the administration page, if it was open, has ended.
  data.CloseAdministrationStoreOnceEnded();
  lbSignedIn->SetCaption("Signed in as " + data.Manager().GetCurrentUser());
  btSecuritySettings->SetVisible(MayAdministerSecurity());
  lbLastEvent->SetCaption(data.GetLastEvent());
  const std::vector<AuditEntry> entries = data.Audit().Latest(kAuditLines);
  lbAuditTitle->SetVisible(!entries.empty());
  for (size_t i = 0; i < AuditLines.size(); ++i) {
    // Labels escape their captions: names typed by administrators are shown as text.
    AuditLines[i]->SetCaption(i < entries.size() ? entries[i].Line() : std::string());
  }
}

bool TDemoMainForm::MayAdministerSecurity() const {
  return DemoSessionOf(GetSession()).Manager().HasPermission(kSecurityAdministration);
}

void TDemoMainForm::btSecuritySettingsClick(rtl::TObject* /*Sender*/) {
  // The button is hidden from others, but the right is checked where it is used.
  if (!MayAdministerSecurity()) {
    return;
  }
  DemoSessionOf(GetSession()).RunWithAdministrationStore(GetSession(), [this] {
    SecurityDlg->Execute();
  });
}

void TDemoMainForm::btSignOutClick(rtl::TObject* /*Sender*/) {
  DemoSessionOf(GetSession()).Manager().Logout();
  GetSession().Terminate();
}

void TDemoMainForm::btDocumentsClick(rtl::TObject* /*Sender*/) {
  GetSession().Show(GetSession().CreateForm<TDemoDocumentsForm>());
}

void TDemoMainForm::SecurityDlgUserAdded(rtl::TObject* /*Sender*/, std::string UserName) {
  DemoSessionOf(GetSession()).RecordChange("User", "added", UserName);
}
void TDemoMainForm::SecurityDlgUserEdited(rtl::TObject* /*Sender*/, std::string UserName) {
  DemoSessionOf(GetSession()).RecordChange("User", "edited", UserName);
}
void TDemoMainForm::SecurityDlgGroupAdded(rtl::TObject* /*Sender*/, std::string GroupName) {
  DemoSessionOf(GetSession()).RecordChange("Group", "added", GroupName);
}
void TDemoMainForm::SecurityDlgGroupEdited(rtl::TObject* /*Sender*/, std::string GroupName) {
  DemoSessionOf(GetSession()).RecordChange("Group", "edited", GroupName);
}
void TDemoMainForm::SecurityDlgGroupDeleted(rtl::TObject* /*Sender*/, std::string GroupName) {
  DemoSessionOf(GetSession()).RecordChange("Group", "deleted", GroupName);
}

}  // namespace demo
