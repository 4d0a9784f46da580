// The registration table: the palette page and its components in order, the two component
// editors and the twenty-two property editor rows, and what they serve in the designer.
#include <gtest/gtest.h>

#include "core/FormPolicy.h"
#include "core/SecurityManager.h"
#include "design_time/uIWAboutZYLSecurity.h"
#include "design_time/uIWDataFieldProperty.h"
#include "design_time/uIWFormPolicyDesignerProp.h"
#include "design_time/uIWFormPolicyEditor.h"
#include "design_time/uIWSecManEditor.h"
#include "design_time/uIWSecuReg.h"
#include "form_policy/uIWFormPolicyDlg.h"
#include "platform/ide/Registry.h"
#include "security_dialog/uIWSecDlg.h"

namespace dt {
namespace {

class RegistrationTest : public ::testing::Test {
 protected:
  RegistrationTest() {
    const ide::TRegistryScope scope(FRegistry);
    Register();
  }
  ide::TDesignRegistry FRegistry;
};

TEST_F(RegistrationTest, PutsTheDialogsOnOnePageInOrder) {
  ASSERT_EQ(FRegistry.Palette().size(), 1U);
  EXPECT_EQ(FRegistry.Palette()[0].Name, "Varnik IW Security");
  std::vector<std::string> classes;
  for (const rtl::TClassInfo* info : FRegistry.Palette()[0].Classes) {
    classes.push_back(info->Name);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"TzylIWSecurityDlg", "TzylIWFormPolicyDlg",
                                               "TzylIWChangePasswordDlg"}));
}

TEST_F(RegistrationTest, AttachesTheComponentEditorsToTheStoresClasses) {
  const auto& rows = FRegistry.ComponentEditors();
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].ComponentClass, &core::TzylFormPolicy::StaticClassInfo());
  EXPECT_EQ(rows[0].EditorClass, &TzylFormPolicyEditor::StaticClassInfo());
  EXPECT_EQ(rows[1].ComponentClass, &core::TzylSecurityManager::StaticClassInfo());
  EXPECT_EQ(rows[1].EditorClass, &TzylSecManEditor::StaticClassInfo());
  for (const rtl::TClassInfo* dialog : FRegistry.Palette()[0].Classes) {
    SCOPED_TRACE(dialog->Name);
    EXPECT_EQ(&FRegistry.ComponentEditorClassFor(*dialog), &ide::TDefaultEditor::StaticClassInfo())
        << "the dialogs behave as plain components";
  }
}

TEST_F(RegistrationTest, PropertyEditorRowsInOrder) {
  struct Row {
    const char* Type;
    const char* Owner;
    const char* Property;
    const char* Editor;
  };
  const Row expected[] = {
      {"TzylPolicy", "TzylFormPolicy", "Policies", "TzylIWFormPolicyProperty"},
      {"string", "TzylSecurityManager", "Version", "TVersionEditor"},
      {"string", "TzylFormPolicy", "Version", "TVersionEditor"},
      {"string", "TzylAccessBindary", "PermissionField", "TzylDataFieldProperty"},
      {"string", "TzylPermissionBindary", "ItemField", "TzylDataFieldProperty"},
      {"string", "TzylPermissionBindary", "ActionField", "TzylDataFieldProperty"},
      {"string", "TzylPermissionBindary", "FormNameField", "TzylDataFieldProperty"},
      {"string", "TzylUserAccessBindary", "UserNameField", "TzylDataFieldProperty"},
      {"string", "TzylGroupAccessBindary", "GroupNameField", "TzylDataFieldProperty"},
      {"string", "TzylGroupMembershipBindary", "UserNameField", "TzylDataFieldProperty"},
      {"string", "TzylGroupMembershipBindary", "GroupNameField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "UserNameField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "FullNameField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "PasswordField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "AccessCountField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "CreatedDateField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "EnabledField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "LastAccessField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "LastAccessTimeField", "TzylDataFieldProperty"},
      {"string", "TzylUserBindary", "CreatedTimeField", "TzylDataFieldProperty"},
      {"string", "TzylGroupBindary", "GroupNameField", "TzylDataFieldProperty"},
      {"string", "TzylGroupBindary", "GroupDescriptionField", "TzylDataFieldProperty"},
  };
  const auto& rows = FRegistry.PropertyEditors();
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(rows[i].PropertyType->GetName(), expected[i].Type);
    ASSERT_NE(rows[i].OwnerClass, nullptr);
    EXPECT_EQ(rows[i].OwnerClass->Name, expected[i].Owner);
    EXPECT_EQ(rows[i].PropertyName, expected[i].Property);
    EXPECT_EQ(rows[i].EditorClass->Name, expected[i].Editor);
    // The owning class publishes the property with that very type, so the row can match.
    const rtl::TPropInfo* prop = rows[i].OwnerClass->FindProperty(rows[i].PropertyName);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->PropType, rows[i].PropertyType);
  }
}

TEST_F(RegistrationTest, RowsServeTheClassesDerivedFromTheirOwners) {
  struct Row {
    const rtl::TClassInfo& Object;
    const char* Property;
    const rtl::TClassInfo& Editor;
  };
  const Row rows[] = {
      {core::TzylUserAccessBindary::StaticClassInfo(), "PermissionField",
       TzylDataFieldProperty::StaticClassInfo()},
      {core::TzylGroupAccessBindary::StaticClassInfo(), "PermissionField",
       TzylDataFieldProperty::StaticClassInfo()},
      {core::TzylSecurityManager::StaticClassInfo(), "Version", TVersionEditor::StaticClassInfo()},
      {core::TzylFormPolicy::StaticClassInfo(), "Policies",
       TzylIWFormPolicyProperty::StaticClassInfo()},
      {core::TzylPermissionBindary::StaticClassInfo(), "PermissionField",
       ide::TStringProperty::StaticClassInfo()},
      {core::TzylSecurityManager::StaticClassInfo(), "Name",
       ide::TComponentNameProperty::StaticClassInfo()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Object.Name + "." + row.Property);
    const rtl::TPropInfo* prop = row.Object.FindProperty(row.Property);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(&FRegistry.PropertyEditorClassFor(row.Object, *prop), &row.Editor);
  }
}

}  // namespace
}  // namespace dt
