// The user editor: a small page that edits one record of the users table through data-aware
// controls, opened on top of the security administration page for Add User and Edit User. The
// page that opens it binds every control to its column, connects dsUsers to the users data set,
// puts that data set into insert or edit mode, binds OnChange and shows it; the editor itself
// knows nothing of the security store. OK posts the record and reports the typed user name
// through OnChange; Cancel discards the pending change; both close the editor.
//
// The password box is masked and never sent to the browser; left empty it leaves the stored
// password as it is. OK refuses a password that the verify box does not repeat.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "core/SecurityManager.h"
#include "platform/db/DataSource.h"
#include "platform/web/Containers.h"
#include "platform/web/DataControls.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"
#include "security_dialog/SecurityEvents.h"

namespace secdlg {

class TIWEditUserForm : public web::TIWAppForm {
  RTL_CLASS(TIWEditUserForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  // --- Controls, bound by name from the form's resource.
  web::TIWRegion* IWRegion2 = nullptr;
  web::TIWImageFile* IWImageFile1 = nullptr;
  web::TIWLabel* lbFormPolicy = nullptr;
  web::TIWRegion* IWRegion1 = nullptr;
  web::TIWLabel* lbUserName = nullptr;
  web::TIWDBEdit* edUserName = nullptr;
  web::TIWLabel* lbFullName = nullptr;
  web::TIWDBEdit* edFullName = nullptr;
  web::TIWLabel* lbPassword = nullptr;
  web::TIWDBEdit* edPassword = nullptr;
  web::TIWLabel* lbVerify = nullptr;
  web::TIWEdit* edVerify = nullptr;
  web::TIWLabel* IWLabel1 = nullptr;
  web::TIWDBLabel* lbAccessCount = nullptr;
  web::TIWDBCheckBox* cbEnabled = nullptr;
  web::TIWLabel* IWLabel3 = nullptr;
  web::TIWDBLabel* lbCreatedDate = nullptr;
  web::TIWLabel* IWLabel5 = nullptr;
  web::TIWDBLabel* lbLastAccess = nullptr;
  web::TIWButton* cbOK = nullptr;
  web::TIWButton* btCancel = nullptr;
  db::TDataSource* dsUsers = nullptr;

  // The manager that hashes what is typed into the password box, set by the page for Add User
  // and Edit User. Not owned; its removal notice clears it, and OK then posts nothing.
  rtl::TComponentRef<core::TzylSecurityManager> SecurityManager{this};

  // Raised by OK after a successful post, with the editor as sender and the name box's text.
  const TzylUserEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TzylUserEvent& value) { FOnChange = value; }

  // --- Events of the form and its controls.
  // Before every render: the enabled box stores "T"/"F" in a text column, true/false in a
  // Boolean one and 1/0 in an integer one, as Add User does.
  void IWAppFormRender(rtl::TObject* Sender);
  // Posts the record, raises OnChange and closes the editor. Raises rtl::Exception when the
  // manager has gone ("You must specify a Security Controller": nothing would hash the password)
  // or the password and verify boxes differ ("The passwords do not match."): nothing is posted,
  // the typed password is taken back out of the record and the editor stays open. A post that the
  // data set refuses raises too, before OnChange, leaving the record in insert or edit mode.
  void cbOKClick(rtl::TObject* Sender);
  // Cancels the pending insert or edit and closes the editor; OnChange is not raised.
  void btCancelClick(rtl::TObject* Sender);

 private:
  // The users data set behind dsUsers; raises rtl::Exception when none is connected.
  db::TDataSet& Users() const;
  void ForgetTypedPassword();

  TzylUserEvent FOnChange;
};

}  // namespace secdlg

#pragma GCC visibility pop
