// The sample documents form: its policies, its Form Policy button and what its buttons do.
#include "apps/demo/uDemoDocuments.h"

#include "apps/demo/DemoSession.h"
#include "apps/demo/DemoStore.h"
#include "platform/rtl/ClassBuilder.h"

namespace demo {

const rtl::TClassInfo& TDemoDocumentsForm::StaticClassInfo() {
  using T = TDemoDocumentsForm;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, web::TIWAppForm>("TDemoDocumentsForm")
          .Field("lbTitle", &T::lbTitle)
          .Field("lbDocument", &T::lbDocument)
          .Field("edDocument", &T::edDocument)
          .Field("cbFinal", &T::cbFinal)
          .Field("btSave", &T::btSave)
          .Field("btPublish", &T::btPublish)
          .Field("btDelete", &T::btDelete)
          .Field("lbStatus", &T::lbStatus)
          .Field("lbNote", &T::lbNote)
          .Field("btFormPolicy", &T::btFormPolicy)
          .Field("btBack", &T::btBack)
          .Method("DemoDocumentsFormCreate", &T::DemoDocumentsFormCreate)
          .Method("DemoDocumentsFormRender", &T::DemoDocumentsFormRender)
          .Method("btSaveClick", &T::btSaveClick)
          .Method("btPublishClick", &T::btPublishClick)
          .Method("btDeleteClick", &T::btDeleteClick)
          .Method("btFormPolicyClick", &T::btFormPolicyClick)
          .Method("btBackClick", &T::btBackClick);
  return info;
}

void TDemoDocumentsForm::DemoDocumentsFormCreate(rtl::TObject*) {
  FormPolicy = new core::TzylFormPolicy(this);
  FormPolicy->SetSecurityManager(&DemoSessionOf(GetSession()).Manager());
  FormPolicy->SetOnCustomPolicy(
      core::TzylCustomPolicyEvent(this, &TDemoDocumentsForm::FormPolicyCustomPolicy));
  FormPolicyDlg = new formpolicy::TzylIWFormPolicyDlg(this);
  FormPolicyDlg->SetFormPolicy(FormPolicy);
  FormPolicyDlg->GetIgnoreList()->Add()->SetComponent(btFormPolicy);
  FormPolicyDlg->GetIgnoreList()->Add()->SetComponent(btBack);
  FormPolicyDlg->SetOnFilterComponent(formpolicy::TzylFilterComponentEvent(
      this, &TDemoDocumentsForm::FormPolicyDlgFilterComponent));
  // The policies are read from the permission table, which the session opens only for this.
  DemoSessionOf(GetSession()).RunWithAdministrationStore(GetSession(), [this] {
    FormPolicy->ApplyPolicies();
  });
}

void TDemoDocumentsForm::DemoDocumentsFormRender(rtl::TObject*) {
  TDemoSession& data = DemoSessionOf(GetSession());
  // Shown again: the designer, if it was open, has ended.
  data.CloseAdministrationStoreOnceEnded();
  btFormPolicy->SetVisible(MayAdministerSecurity());
}

bool TDemoDocumentsForm::MayAdministerSecurity() const {
  return DemoSessionOf(GetSession()).Manager().HasPermission(kSecurityAdministration);
}

void TDemoDocumentsForm::FormPolicyDlgFilterComponent(rtl::TObject*, rtl::TComponent* AComponent,
                                                      bool& Allow) {
  Allow = dynamic_cast<web::TIWLabel*>(AComponent) == nullptr;
}

void TDemoDocumentsForm::FormPolicyCustomPolicy(rtl::TObject*, core::TzylPolicyItem* Policy,
                                                rtl::TComponent* Component) {
  const std::string line =
      "The custom policy " + Policy->GetPolicyName() + " governs " + Component->GetName() + ".";
  lbNote->SetCaption(lbNote->GetCaption().empty() ? line : lbNote->GetCaption() + " " + line);
}

void TDemoDocumentsForm::Report(const std::string& done) {
  // Labels escape their captions: the name is shown as typed.
  lbStatus->SetCaption(edDocument->GetText() + " was " + done + ".");
}

void TDemoDocumentsForm::btSaveClick(rtl::TObject*) {
  Report("saved");
}

void TDemoDocumentsForm::btPublishClick(rtl::TObject*) {
  Report(cbFinal->GetChecked() ? "published as the final version" : "published");
}

void TDemoDocumentsForm::btDeleteClick(rtl::TObject*) {
  Report("deleted");
}

void TDemoDocumentsForm::btFormPolicyClick(rtl::TObject*) {
  // The button is hidden from others, but the right is checked where it is used.
  if (MayAdministerSecurity()) {
    DemoSessionOf(GetSession()).RunWithAdministrationStore(GetSession(), [this] {
      FormPolicyDlg->Execute();
    });
  }
}

void TDemoDocumentsForm::btBackClick(rtl::TObject*) {
  Release();
}

}  // namespace demo
