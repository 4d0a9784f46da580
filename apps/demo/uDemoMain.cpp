// The main page's entries and handlers, and the audit trail fed by the administration page's
// events. Removed users are not taken from OnUserDeleted: the session records them from the users
// table's deletes, since the Membership page's Remove deletes a user without that event.
#include "apps/demo/uDemoMain.h"

#include "apps/demo/DemoSession.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/uDemoAccessReview.h"
#include "apps/demo/uDemoDocuments.h"
#include "platform/rtl/ClassBuilder.h"

namespace demo {
namespace {

// What the main page offers, in this order; a page of the demo adds its entry here.
const TMainEntry kMainEntries[] = {
    {"SecuritySettings", "Security Settings",
     "Users and groups, who belongs to which group, and the permissions each holds.",
     kSecurityAdministration, &TDemoMainForm::OpenSecuritySettings},
    {"ChangePassword", "Change Password", "Your own password: the current one, then a new one.",
     nullptr, &TDemoMainForm::OpenChangePassword},
    {"Documents", "Documents", "A sample form whose buttons and boxes follow its form policies.",
     nullptr, &TDemoMainForm::OpenDocuments},
    {"AccessReview", "Access Review",
     "Who holds each permission and through what, a form as a user gets it, and the whole "
     "review as CSV.",
     kSecurityAdministration, &TDemoMainForm::OpenAccessReview},
};

}  // namespace

const rtl::TClassInfo& TDemoMainForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDemoMainForm, web::TIWAppForm>("TDemoMainForm")
          .Field("lbSignedIn", &TDemoMainForm::lbSignedIn)
          .Field("btSignOut", &TDemoMainForm::btSignOut)
          .Field("rgEntries", &TDemoMainForm::rgEntries)
          .Field("lbLastEvent", &TDemoMainForm::lbLastEvent)
          .Field("gdAudit", &TDemoMainForm::gdAudit)
          .Method("DemoMainFormCreate", &TDemoMainForm::DemoMainFormCreate)
          .Method("DemoMainFormRender", &TDemoMainForm::DemoMainFormRender)
          .Method("btSignOutClick", &TDemoMainForm::btSignOutClick);
  return info;
}

void TDemoMainForm::DemoMainFormCreate(rtl::TObject* /*Sender*/) {
  core::TzylSecurityManager& manager = DemoSessionOf(GetSession()).Manager();
  SecurityDlg = new secdlg::TzylIWSecurityDlg(this);
  SecurityDlg->SetSecurityManager(&manager);
  SecurityDlg->SetOnUserAdded(secdlg::TzylUserEvent(this, &TDemoMainForm::SecurityDlgUserAdded));
  SecurityDlg->SetOnUserEdited(secdlg::TzylUserEvent(this, &TDemoMainForm::SecurityDlgUserEdited));
  SecurityDlg->SetOnGroupAdded(secdlg::TzylGroupEvent(this, &TDemoMainForm::SecurityDlgGroupAdded));
  SecurityDlg->SetOnGroupEdited(
      secdlg::TzylGroupEvent(this, &TDemoMainForm::SecurityDlgGroupEdited));
  SecurityDlg->SetOnGroupDeleted(
      secdlg::TzylGroupEvent(this, &TDemoMainForm::SecurityDlgGroupDeleted));
  // The session renews its password check and records the change when the manager stores it.
  ChangePasswordDlg = new changepassword::TzylIWChangePasswordDlg(this);
  ChangePasswordDlg->SetSecurityManager(&manager);
  for (const TMainEntry& entry : kMainEntries) {
    AddEntry(entry);
  }
}

void TDemoMainForm::AddEntry(const TMainEntry& entry) {
  auto* region = new web::TIWRegion(this);
  region->SetName(std::string("rg") + entry.Key);
  region->SetParent(rgEntries);
  auto* button = new web::TIWButton(this);
  button->SetName(std::string("bt") + entry.Key);
  button->SetParent(region);
  button->SetCaption(entry.Caption);
  button->SetOnClick(rtl::TNotifyEvent(this, &TDemoMainForm::EntryClick));
  auto* line = new web::TIWLabel(this);
  line->SetName(std::string("lb") + entry.Key);
  line->SetParent(region);
  line->SetCaption(entry.Description);
  FEntries.push_back(region);
}

void TDemoMainForm::DemoMainFormRender(rtl::TObject* /*Sender*/) {
  TDemoSession& data = DemoSessionOf(GetSession());
  // Shown again: the administration page, if it was open, has ended.
  data.CloseAdministrationStoreOnceEnded();
  lbSignedIn->SetCaption(data.DisplayName());
  lbSignedIn->SetHint("Signed in as " + data.Manager().GetCurrentUser());
  // A hidden entry renders as an empty placeholder, which takes no room in the list.
  for (size_t i = 0; i < FEntries.size(); ++i) {
    FEntries[i]->SetVisible(MayUse(kMainEntries[i]));
  }
  lbLastEvent->SetCaption(data.GetLastEvent());
  ShowAudit(MayAdministerSecurity());
}

// The grid is given the rows it shows and one more, which tells it to offer More.
void TDemoMainForm::ShowAudit(bool administrator) {
  gdAudit->ClearRows();
  if (administrator) {
    const int shown = gdAudit->GetShownRows();
    TDemoSession& data = DemoSessionOf(GetSession());
    for (const AuditEntry& entry : data.Audit().Latest(shown > 0 ? shown + 1 : -1)) {
      // The grid escapes its cells: names typed by administrators are shown as text.
      gdAudit->AddRow({entry.Time, entry.Administrator, entry.Action, entry.Name});
    }
  }
  gdAudit->SetVisible(gdAudit->GetRowCount() > 0);
}

bool TDemoMainForm::MayUse(const TMainEntry& entry) const {
  return entry.Permission == nullptr ||
         DemoSessionOf(GetSession()).Manager().HasPermission(entry.Permission);
}

bool TDemoMainForm::MayAdministerSecurity() const {
  return DemoSessionOf(GetSession()).Manager().HasPermission(kSecurityAdministration);
}

void TDemoMainForm::EntryClick(rtl::TObject* Sender) {
  const auto* button = dynamic_cast<const web::TIWButton*>(Sender);
  for (const TMainEntry& entry : kMainEntries) {
    // Hidden from those who may not use it, but the right is checked where it is used.
    if (button != nullptr && button->GetName() == std::string("bt") + entry.Key) {
      if (MayUse(entry)) {
        (this->*entry.Open)();
      }
      return;
    }
  }
}

void TDemoMainForm::OpenSecuritySettings() {
  DemoSessionOf(GetSession()).RunWithAdministrationStore(GetSession(), [this] {
    SecurityDlg->Execute();
  });
}

void TDemoMainForm::OpenDocuments() {
  GetSession().Show(GetSession().CreateForm<TDemoDocumentsForm>());
}

void TDemoMainForm::OpenChangePassword() {
  ChangePasswordDlg->Execute();
}

void TDemoMainForm::OpenAccessReview() {
  GetSession().Show(GetSession().CreateForm<TDemoAccessReviewForm>());
}

void TDemoMainForm::btSignOutClick(rtl::TObject* /*Sender*/) {
  DemoSessionOf(GetSession()).Manager().Logout();
  // The answer is the sign-in page of the session begun afresh, with a new id and token.
  GetSession().RestartWhenDone(kSignedOut);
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
