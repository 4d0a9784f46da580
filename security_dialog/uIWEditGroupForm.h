// The group editor: a small page that edits one record of the groups table (its name and
// description) through data-aware controls, opened on top of the security administration page
// for Add Group and Edit Group. The page that opens it binds the two edits to their columns,
// connects dsGroups to the groups data set, hands over its manager, puts that data set into
// insert or edit mode, binds OnChange and shows it. OK posts the record and reports the typed
// group name through OnChange; Cancel discards the pending change; both close the editor.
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

class TIWEditGroupForm : public web::TIWAppForm {
  RTL_CLASS(TIWEditGroupForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  // --- Controls, bound by name from the form's resource.
  web::TIWRegion* IWRegion2 = nullptr;
  web::TIWImageFile* IWImageFile1 = nullptr;
  web::TIWLabel* lbFormPolicy = nullptr;
  web::TIWRegion* IWRegion1 = nullptr;
  web::TIWLabel* lbGroupName = nullptr;
  web::TIWDBEdit* edGroupName = nullptr;
  web::TIWLabel* lbGroupDescription = nullptr;
  web::TIWDBEdit* edGroupDescription = nullptr;
  web::TIWButton* cbOK = nullptr;
  web::TIWButton* btCancel = nullptr;
  db::TDataSource* dsGroups = nullptr;

  // The manager of the groups table, set by the page that opens the editor. Not owned; its
  // removal notice clears it, and OK then posts nothing, as the page below could not show it.
  rtl::TComponentRef<core::TzylSecurityManager> SecurityManager{this};

  // Raised by OK after a successful post, with the editor as sender and the name box's text.
  const TzylGroupEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TzylGroupEvent& value) { FOnChange = value; }

  // --- Events of the controls.
  // Posts the record, raises OnChange and closes the editor. Raises rtl::Exception ("You must
  // specify a Security Controller") without posting when the manager has gone. A post that the
  // data set refuses raises before OnChange, leaving the record in insert or edit mode and the
  // editor open.
  void cbOKClick(rtl::TObject* Sender);
  // Cancels the pending insert or edit and closes the editor; OnChange is not raised.
  void btCancelClick(rtl::TObject* Sender);

 private:
  // The groups data set behind dsGroups; raises rtl::Exception when none is connected.
  db::TDataSet& Groups() const;

  TzylGroupEvent FOnChange;
};

}  // namespace secdlg

#pragma GCC visibility pop
