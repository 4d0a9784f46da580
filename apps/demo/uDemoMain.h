// The demo's main page, shown only to a signed-in user: a header bar with the product's name, the
// signed-in user's full name (or user name) and Sign out; below it one entry per thing the user
// may do, each a button with a line that says what it opens, listed once in kMainEntries and
// shown only to users who may use it; the line telling what the administration page or the
// password change last did;
// and, for administrators, the newest entries of the audit trail as a table, which the page's
// events and the session's data sets feed.
#pragma once

#include <string>
#include <vector>

#include "change_password/uIWChangePasswordDlg.h"
#include "platform/web/Containers.h"
#include "platform/web/Form.h"
#include "platform/web/Grid.h"
#include "platform/web/StdControls.h"
#include "security_dialog/uIWSecDlg.h"

namespace demo {

class TDemoMainForm;

// One thing the main page offers.
struct TMainEntry {
  const char* Key;  // names its controls: rgKey (the entry), btKey (its button), lbKey (its line)
  const char* Caption;
  const char* Description;
  const char* Permission;  // the permission it needs; null: every signed-in user
  void (TDemoMainForm::*Open)();
};

// What the sign-in page says after Sign out.
inline constexpr const char* kSignedOut = "You have signed out.";

class TDemoMainForm : public web::TIWAppForm {
  RTL_CLASS(TDemoMainForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWLabel* lbSignedIn = nullptr;
  web::TIWButton* btSignOut = nullptr;
  web::TIWRegion* rgEntries = nullptr;
  web::TIWLabel* lbLastEvent = nullptr;
  web::TIWGrid* gdAudit = nullptr;
  // Owned by the form; created with it.
  secdlg::TzylIWSecurityDlg* SecurityDlg = nullptr;
  changepassword::TzylIWChangePasswordDlg* ChangePasswordDlg = nullptr;

  void DemoMainFormCreate(rtl::TObject* Sender);
  void DemoMainFormRender(rtl::TObject* Sender);
  void btSignOutClick(rtl::TObject* Sender);
  // The button of an entry: opens what the entry offers, if the user may use it.
  void EntryClick(rtl::TObject* Sender);
  void SecurityDlgUserAdded(rtl::TObject* Sender, std::string UserName);
  void SecurityDlgUserEdited(rtl::TObject* Sender, std::string UserName);
  void SecurityDlgGroupAdded(rtl::TObject* Sender, std::string GroupName);
  void SecurityDlgGroupEdited(rtl::TObject* Sender, std::string GroupName);
  void SecurityDlgGroupDeleted(rtl::TObject* Sender, std::string GroupName);

  // What the entries open.
  void OpenSecuritySettings();
  void OpenDocuments();
  void OpenChangePassword();
  void OpenAccessReview();

 private:
  bool MayUse(const TMainEntry& entry) const;
  bool MayAdministerSecurity() const;
  void AddEntry(const TMainEntry& entry);
  void ShowAudit(bool administrator);

  // The entries' regions, in the order of kMainEntries; owned by the form.
  std::vector<web::TIWRegion*> FEntries;
};

}  // namespace demo
