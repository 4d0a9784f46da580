// The demo's sample form that policies govern: a document with a name box, a final-version box
// and the buttons Save, Publish and Delete. Its policies are applied when it opens, so a user who
// lacks a policy's permission finds its controls disabled, hidden or read-only as the policy's
// type says (custom policies are named in a note). Holders of the security administration
// permission also get the Form Policy button, which opens the designer for this form; the
// designer offers the form's buttons, edit and check box, not its labels nor its own two buttons.
#pragma once

#include "core/FormPolicy.h"
#include "form_policy/uIWFormPolicyDlg.h"
#include "platform/web/DataControls.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

namespace demo {

class TDemoDocumentsForm : public web::TIWAppForm {
  RTL_CLASS(TDemoDocumentsForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWLabel* lbTitle = nullptr;
  web::TIWLabel* lbDocument = nullptr;
  web::TIWEdit* edDocument = nullptr;
  web::TIWDBCheckBox* cbFinal = nullptr;
  web::TIWButton* btSave = nullptr;
  web::TIWButton* btPublish = nullptr;
  web::TIWButton* btDelete = nullptr;
  web::TIWLabel* lbStatus = nullptr;
  web::TIWLabel* lbNote = nullptr;
  web::TIWButton* btFormPolicy = nullptr;
  web::TIWButton* btBack = nullptr;
  // Owned by the form; created with it.
  core::TzylFormPolicy* FormPolicy = nullptr;
  formpolicy::TzylIWFormPolicyDlg* FormPolicyDlg = nullptr;

  void DemoDocumentsFormCreate(rtl::TObject* Sender);
  void DemoDocumentsFormRender(rtl::TObject* Sender);
  void btSaveClick(rtl::TObject* Sender);
  void btPublishClick(rtl::TObject* Sender);
  void btDeleteClick(rtl::TObject* Sender);
  void btFormPolicyClick(rtl::TObject* Sender);
  void btBackClick(rtl::TObject* Sender);
  // Keeps the labels out of the designer: policies govern what a person acts on.
  void FormPolicyDlgFilterComponent(rtl::TObject* Sender, rtl::TComponent* AComponent, bool& Allow);
  void FormPolicyCustomPolicy(rtl::TObject* Sender, core::TzylPolicyItem* Policy,
                              rtl::TComponent* Component);

 private:
  bool MayAdministerSecurity() const;
  // "Quarterly report was saved."
  void Report(const std::string& done);
};

}  // namespace demo
