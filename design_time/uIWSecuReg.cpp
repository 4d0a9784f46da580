// The registration table: component editors, then the property editors in their order, then the
// palette's components one call each, so that they stand on the page in this order.
#include "design_time/uIWSecuReg.h"

#include "change_password/uIWChangePasswordDlg.h"
#include "core/FormPolicy.h"
#include "core/SecurityManager.h"
#include "design_time/uIWAboutZYLSecurity.h"
#include "design_time/uIWDataFieldProperty.h"
#include "design_time/uIWFormPolicyDesignerProp.h"
#include "design_time/uIWFormPolicyEditor.h"
#include "design_time/uIWSecManEditor.h"
#include "form_policy/uIWFormPolicyDlg.h"
#include "platform/ide/Registry.h"
#include "platform/rtl/ClassBuilder.h"
#include "security_dialog/uIWSecDlg.h"

namespace dt {
namespace {

struct TFieldRow {
  const rtl::TClassInfo& Owner;
  const char* Property;
};

// The column-name properties of the bindaries, in the order they are registered.
const std::vector<TFieldRow>& DataFieldRows() {
  using namespace core;
  static const std::vector<TFieldRow> rows = {
      {TzylAccessBindary::StaticClassInfo(), "PermissionField"},
      {TzylPermissionBindary::StaticClassInfo(), "ItemField"},
      {TzylPermissionBindary::StaticClassInfo(), "ActionField"},
      {TzylPermissionBindary::StaticClassInfo(), "FormNameField"},
      {TzylUserAccessBindary::StaticClassInfo(), "UserNameField"},
      {TzylGroupAccessBindary::StaticClassInfo(), "GroupNameField"},
      {TzylGroupMembershipBindary::StaticClassInfo(), "UserNameField"},
      {TzylGroupMembershipBindary::StaticClassInfo(), "GroupNameField"},
      {TzylUserBindary::StaticClassInfo(), "UserNameField"},
      {TzylUserBindary::StaticClassInfo(), "FullNameField"},
      {TzylUserBindary::StaticClassInfo(), "PasswordField"},
      {TzylUserBindary::StaticClassInfo(), "AccessCountField"},
      {TzylUserBindary::StaticClassInfo(), "CreatedDateField"},
      {TzylUserBindary::StaticClassInfo(), "EnabledField"},
      {TzylUserBindary::StaticClassInfo(), "LastAccessField"},
      {TzylUserBindary::StaticClassInfo(), "LastAccessTimeField"},
      {TzylUserBindary::StaticClassInfo(), "CreatedTimeField"},
      {TzylGroupBindary::StaticClassInfo(), "GroupNameField"},
      {TzylGroupBindary::StaticClassInfo(), "GroupDescriptionField"},
  };
  return rows;
}

}  // namespace

void Register() {
  const rtl::TClassInfo& formPolicy = core::TzylFormPolicy::StaticClassInfo();
  const rtl::TClassInfo& manager = core::TzylSecurityManager::StaticClassInfo();
  const rtl::TTypeInfo& text = rtl::TypeInfoOf<std::string>();

  ide::RegisterComponentEditor(formPolicy, TzylFormPolicyEditor::StaticClassInfo());
  ide::RegisterComponentEditor(manager, TzylSecManEditor::StaticClassInfo());

  ide::RegisterPropertyEditor(rtl::TypeInfoOf<core::TzylPolicy*>(), &formPolicy, "Policies",
                              TzylIWFormPolicyProperty::StaticClassInfo());
  ide::RegisterPropertyEditor(text, &manager, "Version", TVersionEditor::StaticClassInfo());
  ide::RegisterPropertyEditor(text, &formPolicy, "Version", TVersionEditor::StaticClassInfo());
  for (const TFieldRow& row : DataFieldRows()) {
    ide::RegisterPropertyEditor(text, &row.Owner, row.Property,
                                TzylDataFieldProperty::StaticClassInfo());
  }

  ide::RegisterComponents(kPalettePage, {&secdlg::TzylIWSecurityDlg::StaticClassInfo()});
  ide::RegisterComponents(kPalettePage, {&formpolicy::TzylIWFormPolicyDlg::StaticClassInfo()});
  ide::RegisterComponents(kPalettePage,
                          {&changepassword::TzylIWChangePasswordDlg::StaticClassInfo()});
}

}  // namespace dt
