// The user editor's handlers.
#include "security_dialog/uIWEditUserForm.h"

#include "core/RequireManager.h"
#include "platform/rtl/ClassBuilder.h"

namespace secdlg {

const rtl::TClassInfo& TIWEditUserForm::StaticClassInfo() {
  using T = TIWEditUserForm;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, web::TIWAppForm>("TIWEditUserForm")
                                          .Field("IWRegion2", &T::IWRegion2)
                                          .Field("IWImageFile1", &T::IWImageFile1)
                                          .Field("lbFormPolicy", &T::lbFormPolicy)
                                          .Field("IWRegion1", &T::IWRegion1)
                                          .Field("lbUserName", &T::lbUserName)
                                          .Field("edUserName", &T::edUserName)
                                          .Field("lbFullName", &T::lbFullName)
                                          .Field("edFullName", &T::edFullName)
                                          .Field("lbPassword", &T::lbPassword)
                                          .Field("edPassword", &T::edPassword)
                                          .Field("lbVerify", &T::lbVerify)
                                          .Field("edVerify", &T::edVerify)
                                          .Field("IWLabel1", &T::IWLabel1)
                                          .Field("lbAccessCount", &T::lbAccessCount)
                                          .Field("cbEnabled", &T::cbEnabled)
                                          .Field("IWLabel3", &T::IWLabel3)
                                          .Field("lbCreatedDate", &T::lbCreatedDate)
                                          .Field("IWLabel5", &T::IWLabel5)
                                          .Field("lbLastAccess", &T::lbLastAccess)
                                          .Field("cbOK", &T::cbOK)
                                          .Field("btCancel", &T::btCancel)
                                          .Field("dsUsers", &T::dsUsers)
                                          .Event("OnChange", &T::FOnChange)
                                          .Method("IWAppFormRender", &T::IWAppFormRender)
                                          .Method("cbOKClick", &T::cbOKClick)
                                          .Method("btCancelClick", &T::btCancelClick);
  return info;
}

db::TDataSet& TIWEditUserForm::Users() const {
  if (dsUsers->GetDataSet() == nullptr) {
    throw rtl::Exception("The user editor's data source dsUsers has no data set");
  }
  return *dsUsers->GetDataSet();
}

void TIWEditUserForm::IWAppFormRender(rtl::TObject*) {
  const db::TDataSource* source = cbEnabled->GetDataSource();
  const db::TDataSet* users = source != nullptr ? source->GetDataSet() : nullptr;
  const db::TField* enabled = users != nullptr && users->GetActive()
                                  ? users->FindField(cbEnabled->GetDataField())
                                  : nullptr;
  // Boolean and integer columns take "true"/"false" as true/false and 1/0 already; a text
  // column would store the words themselves.
  const bool text = enabled != nullptr && db::IsTextType(enabled->GetDataType());
  cbEnabled->SetValueChecked(text ? "T" : "true");
  cbEnabled->SetValueUnchecked(text ? "F" : "false");
}

void TIWEditUserForm::cbOKClick(rtl::TObject*) {
  db::TDataSet& users = Users();
  if (SecurityManager == nullptr) {
    ForgetTypedPassword();  // no manager would hash it
    throw core::NoManagerError();
  }
  if (edPassword->GetText() != edVerify->GetText()) {
    ForgetTypedPassword();
    throw rtl::Exception("The passwords do not match.");
  }
  // Disabling a user is checked and posted in one transaction, against another session
  // disabling or removing the last administrator meanwhile.
  SecurityManager->RunRemoval(SecurityManager->RemovalOfPost(users), [&users] { users.Post(); });
  FOnChange(this, edUserName->GetText());
  Release();
}

void TIWEditUserForm::btCancelClick(rtl::TObject*) {
  Users().Cancel();
  Release();
}

// The password box wrote what was typed into the record before OK ran; left there, a later OK
// with both boxes empty would store it after all.
void TIWEditUserForm::ForgetTypedPassword() {
  db::TDataSet& users = Users();
  const db::TDataSetState state = users.GetState();
  if (state != db::TDataSetState::dsEdit && state != db::TDataSetState::dsInsert) {
    return;
  }
  if (db::TField* password = users.FindField(edPassword->GetDataField())) {
    password->SetAsVariant(password->GetOldValue());
  }
}

}  // namespace secdlg
