// The column-name editor of the bindaries: its attributes, the value list of the first selected
// bindary's data set as the Object Inspector shows it (sorted), an unbound bindary's empty list,
// the period rule as a table, and values stored into every selected bindary.
#include <gtest/gtest.h>

#include <functional>

#include "core/DefaultStore.h"
#include "core/SecurityManager.h"
#include "design_time/uIWDataFieldProperty.h"
#include "design_time/uIWSecuReg.h"
#include "platform/ide/Registry.h"

namespace dt {
namespace {

using Lines = std::vector<std::string>;

class DataFieldPropertyTest : public ::testing::Test {
 protected:
  DataFieldPropertyTest() {
    FRoot.SetName("Form1");
    core::BindMemoryStore(*FManager, FRoot);
    const ide::TRegistryScope scope(FRegistry);
    Register();
  }

  // The Object Inspector's editor of `property` over `objects`.
  std::unique_ptr<ide::TPropertyEditor> EditorOf(std::vector<rtl::TPersistent*> objects,
                                                 const std::string& property) {
    for (auto& editor : FRegistry.GetProperties(FDesigner, std::move(objects))) {
      if (editor->GetName() == property) {
        return std::move(editor);
      }
    }
    ADD_FAILURE() << "no property " << property;
    return nullptr;
  }

  static Lines Values(ide::TPropertyEditor& editor) {
    Lines values;
    editor.GetValues([&values](const std::string& value) { values.push_back(value); });
    return values;
  }

  rtl::TComponent FRoot{nullptr};
  core::TzylSecurityManager* FManager = new core::TzylSecurityManager(&FRoot);
  core::TzylUserBindary& FUsers = *FManager->GetUserBindary();
  ide::TDesignRegistry FRegistry;
  ide::TDesigner FDesigner{FRoot, FRegistry};
};

TEST_F(DataFieldPropertyTest, OffersASortedListThatStaysTypable) {
  const auto editor = EditorOf({&FUsers}, "UserNameField");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->ClassName(), "TzylDataFieldProperty");
  EXPECT_EQ(editor->GetAttributes(), ide::paValueList | ide::paMultiSelect | ide::paSortList);
  EXPECT_EQ(Values(*editor),
            (Lines{"username", "full_name", "password", "access_count", "created_date",
                   "created_time", "enabled", "last_access", "last_access_time"}))
      << "GetValues gives the data set's field order";
  EXPECT_EQ(ide::ValueList(*editor),
            (Lines{"access_count", "created_date", "created_time", "enabled", "full_name",
                   "last_access", "last_access_time", "password", "username"}));
  EXPECT_FALSE(FUsers.GetDataSet()->GetActive()) << "listing the fields opens nothing";
}

TEST_F(DataFieldPropertyTest, AnUnboundBindaryOffersNothingAndStillTakesAValue) {
  core::TzylGroupBindary& groups = *FManager->GetGroupBindary();
  core::TzylPermissionBindary& permissions = *FManager->GetPermissionBindary();
  groups.SetDataSource(nullptr);
  permissions.GetDataSource()->SetDataSet(nullptr);
  const struct {
    const char* Name;
    rtl::TPersistent* Bindary;
    const char* Property;
    std::function<std::string()> Stored;
  } rows[] = {
      {"no data source", &groups, "GroupNameField", [&] { return groups.GetGroupNameField(); }},
      {"a data source without data set", &permissions, "ItemField",
       [&] { return permissions.GetItemField(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto editor = EditorOf({row.Bindary}, row.Property);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Values(*editor).empty());
    editor->SetValue("Store.title");
    EXPECT_EQ(row.Stored(), "title");
  }
}

TEST_F(DataFieldPropertyTest, TheListOfAnObjectThatIsNoBindaryIsLeftAsItWas) {
  TzylDataFieldProperty editor;
  editor.Attach(FDesigner, {FManager}, *FManager->ClassInfo().FindProperty("Version"));
  rtl::TStringList list;
  list.Add("kept");
  editor.GetValueList(list);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], "kept");
}

TEST_F(DataFieldPropertyTest, AValueKeepsWhatFollowsItsFirstPeriod) {
  const struct {
    const char* Typed;
    const char* Stored;
  } rows[] = {
      {"Users.UserName", "UserName"},
      {"a.b.c", "b.c"},
      {".login", "login"},
      {"Users.", ""},
      {"login", "login"},
      {"", ""},
      {"..", "."},
  };
  const auto editor = EditorOf({&FUsers}, "UserNameField");
  ASSERT_NE(editor, nullptr);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Typed);
    FDesigner.ClearModified();
    editor->SetValue(row.Typed);
    EXPECT_EQ(FUsers.GetUserNameField(), row.Stored);
    EXPECT_EQ(editor->GetValue(), row.Stored);
    EXPECT_TRUE(FDesigner.IsModified());
  }
}

TEST_F(DataFieldPropertyTest, SeveralBindariesListTheFirstsFieldsAndAllTakeTheValue) {
  core::TzylUserAccessBindary& grants = *FUsers.GetUserPermissions();
  core::TzylGroupMembershipBindary& members =
      *FManager->GetGroupBindary()->GetGroupMembershipBindary();
  const auto editor = EditorOf({&grants, &members, &FUsers}, "UserNameField");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ide::ValueList(*editor), (Lines{"permission", "username"}));
  EXPECT_TRUE(editor->AllEqual());
  editor->SetValue("t.login");
  for (const std::string& value :
       {grants.GetUserNameField(), members.GetUserNameField(), FUsers.GetUserNameField()}) {
    EXPECT_EQ(value, "login");
  }
  members.SetUserNameField("member");
  EXPECT_FALSE(editor->AllEqual());
  EXPECT_EQ(editor->GetValue(), "login") << "the first one's";
}

}  // namespace
}  // namespace dt
