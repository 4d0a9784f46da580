// The group editor's handlers.
#include "security_dialog/uIWEditGroupForm.h"

#include "core/RequireManager.h"
#include "platform/rtl/ClassBuilder.h"

namespace secdlg {

const rtl::TClassInfo& TIWEditGroupForm::StaticClassInfo() {
  using T = TIWEditGroupForm;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, web::TIWAppForm>("TIWEditGroupForm")
                                          .Field("IWRegion2", &T::IWRegion2)
                                          .Field("IWImageFile1", &T::IWImageFile1)
                                          .Field("lbFormPolicy", &T::lbFormPolicy)
                                          .Field("IWRegion1", &T::IWRegion1)
                                          .Field("lbGroupName", &T::lbGroupName)
                                          .Field("edGroupName", &T::edGroupName)
                                          .Field("lbGroupDescription", &T::lbGroupDescription)
                                          .Field("edGroupDescription", &T::edGroupDescription)
                                          .Field("cbOK", &T::cbOK)
                                          .Field("btCancel", &T::btCancel)
                                          .Field("dsGroups", &T::dsGroups)
                                          .Event("OnChange", &T::FOnChange)
                                          .Method("cbOKClick", &T::cbOKClick)
                                          .Method("btCancelClick", &T::btCancelClick);
  return info;
}

db::TDataSet& TIWEditGroupForm::Groups() const {
  if (dsGroups->GetDataSet() == nullptr) {
    throw rtl::Exception("The group editor's data source dsGroups has no data set");
  }
  return *dsGroups->GetDataSet();
}

void TIWEditGroupForm::cbOKClick(rtl::TObject*) {
  db::TDataSet& groups = Groups();
  core::RequireManager(SecurityManager);
  groups.Post();
  FOnChange(this, edGroupName->GetText());
  Release();
}

void TIWEditGroupForm::btCancelClick(rtl::TObject*) {
  Groups().Cancel();
  Release();
}

}  // namespace secdlg
