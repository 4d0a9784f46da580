// The demo's main page, shown only to a signed-in user: who is signed in, the button that opens
// the security administration page (for holders of the security administration permission), the
// sign-out button, the button that opens the sample documents form, the line telling what the
// administration page last did, and the newest entries of the audit trail, which the page's events
// and the session's data sets feed.
#pragma once

#include <string>
#include <vector>

#include "platform/web/Form.h"
#include "platform/web/StdControls.h"
#include "security_dialog/uIWSecDlg.h"

namespace demo {

// Audit entries the main page lists.
inline constexpr int kAuditLines = 20;

class TDemoMainForm : public web::TIWAppForm {
  RTL_CLASS(TDemoMainForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWLabel* lbTitle = nullptr;
  web::TIWLabel* lbSignedIn = nullptr;
  web::TIWButton* btSecuritySettings = nullptr;
  web::TIWButton* btSignOut = nullptr;
  web::TIWButton* btDocuments = nullptr;
  web::TIWLabel* lbLastEvent = nullptr;
  web::TIWLabel* lbAuditTitle = nullptr;
  // Owned by the form; created with it.
  secdlg::TzylIWSecurityDlg* SecurityDlg = nullptr;
  // lbAudit0 (newest) .. lbAudit19, owned by the form.
  std::vector<web::TIWLabel*> AuditLines;

  void DemoMainFormCreate(rtl::TObject* Sender);
  void DemoMainFormRender(rtl::TObject* Sender);
  void btSecuritySettingsClick(rtl::TObject* Sender);
  void btSignOutClick(rtl::TObject* Sender);
  void btDocumentsClick(rtl::TObject* Sender);
  void SecurityDlgUserAdded(rtl::TObject* Sender, std::string UserName);
  void SecurityDlgUserEdited(rtl::TObject* Sender, std::string UserName);
  void SecurityDlgGroupAdded(rtl::TObject* Sender, std::string GroupName);
  void SecurityDlgGroupEdited(rtl::TObject* Sender, std::string GroupName);
  void SecurityDlgGroupDeleted(rtl::TObject* Sender, std::string GroupName);

 private:
  bool MayAdministerSecurity() const;
};

}  // namespace demo
