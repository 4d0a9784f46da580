// Every way the pages take a user's administration away is refused, with its sentence on the page
// and nothing changed, when it would leave nobody administering the store; and the signed-in user
// does not remove its own account.
#include "security_dialog/tests/HostForm.h"
#include "security_dialog/uIWEditUserForm.h"

namespace secdlg::testing {
namespace {

constexpr const char* kAdmin = "Security administration";
constexpr const char* kLastHolder =
    "At least one enabled user must keep the permission Security administration, directly or "
    "through a group.";

struct PageCase {
  const char* title;
  int tab;                                          // the page the case works on
  std::vector<std::pair<const char*, int>> clicks;  // tree items, then buttons (index -1)
  const char* refusal;
};

std::ostream& operator<<(std::ostream& out, const PageCase& c) {
  return out << c.title;
}

// alice (signed in) holds Read; bob holds the administration permission only as a member of
// Admins; alice is a member of Staff, which holds nothing.
class LastAdministratorPages : public DialogTest, public ::testing::WithParamInterface<PageCase> {
 protected:
  LastAdministratorPages() {
    Rows().AddUser("alice", core::testing::kGoodPassword);
    Rows().AddUser("bob");
    Rows().AddPermission(kAdmin);
    Rows().AddPermission("Read");
    Rows().AddGrantRow("alice", "Read");
    Rows().AddGroup("Admins");
    Rows().AddGroup("Staff");
    Rows().AddGroupGrantRow("Admins", kAdmin);
    Rows().AddMemberRow("bob", "Admins");
    Rows().AddMemberRow("alice", "Staff");
    Host().Manager->SetAdministrationPermission(kAdmin);
    EXPECT_TRUE(Host().Manager->Login("alice", core::testing::kGoodPassword));
  }

  // The three pages' trees, which a refused action must leave as they were.
  std::vector<Paths> Trees(const TIWSecDlgForm& form) {
    return {TreePaths(*form.tvUsers), TreePaths(*form.tvGroups), TreePaths(*form.tvGroupMembers)};
  }
};

TEST_P(LastAdministratorPages, AreRefusedWithTheirSentenceAndChangeNothing) {
  const PageCase& c = GetParam();
  TIWSecDlgForm& form = OpenDialog();
  const std::vector<Paths> before = Trees(form);
  ASSERT_EQ(before, (std::vector<Paths>{{"alice", "alice/Read", "bob"},
                                        {"Admins", "Admins/Security administration", "Staff"},
                                        {"Admins", "Staff", "Admins/bob", "Staff/alice"}}));
  Browser.SelectTab("tabPermissions", c.tab);
  for (const auto& [control, item] : c.clicks) {
    if (item >= 0) {
      Browser.ClickTreeItem(control, item);
    } else {
      Browser.Click(control);
    }
  }
  EXPECT_EQ(Browser.ErrorMessage(), c.refusal);
  EXPECT_EQ(&Browser.ActiveFormAs<TIWSecDlgForm>(), &form);
  EXPECT_EQ(Trees(form), before);
  const std::vector<std::string> held = Host().Manager->CommittedStore().PermissionsOf("bob");
  EXPECT_EQ(held, std::vector<std::string>{kAdmin});
  EXPECT_TRUE(Host().Manager->CommittedStore().HasName(core::TStoreTable::Users, "alice"));
  EXPECT_TRUE(Host().Events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, LastAdministratorPages,
    ::testing::Values(PageCase{"removing the last administrator",
                               0,
                               {{"tvUsers", 2}, {"btRemove", -1}},
                               kLastHolder},
                      PageCase{"removing the own account",
                               0,
                               {{"tvUsers", 0}, {"btRemove", -1}},
                               "You cannot remove your own account."},
                      PageCase{"removing the group of the last administrator",
                               1,
                               {{"tvGroups", 0}, {"btRemoveGroup", -1}},
                               kLastHolder},
                      PageCase{"revoking the group's grant",
                               1,
                               {{"tvGroups", 1}, {"btRemovePermGroup", -1}},
                               kLastHolder},
                      PageCase{"taking the last administrator out of the group",
                               2,
                               {{"tvGroupMembers", 2}, {"btRemovePermMembers", -1}},
                               kLastHolder},
                      PageCase{"removing the last administrator from the membership page",
                               2,
                               {{"tvUserMembers", 1}, {"btRemoveMembers", -1}},
                               kLastHolder},
                      PageCase{"removing the own account from the membership page",
                               2,
                               {{"tvUserMembers", 0}, {"btRemoveMembers", -1}},
                               "You cannot remove your own account."}),
    [](const ::testing::TestParamInfo<PageCase>& row) {
      std::string name;
      for (const char* p = row.param.title; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
      }
      return name;
    });

TEST_F(LastAdministratorPages, DisablingTheLastAdministratorLeavesTheEditorOpenOnTheRecord) {
  OpenDialog();
  Browser.ClickTreeItem("tvUsers", 2);  // bob
  Browser.Click("btEditUser");
  Browser.SetChecked("cbEnabled", false);
  Browser.Click("cbOK");
  EXPECT_EQ(Browser.ErrorMessage(), kLastHolder);
  TIWEditUserForm& editor = Browser.ActiveFormAs<TIWEditUserForm>();
  EXPECT_EQ(editor.dsUsers->GetDataSet()->GetState(), db::TDataSetState::dsEdit);
  EXPECT_TRUE(editor.dsUsers->GetDataSet()->FieldByName("enabled")->GetOldValue().AsBoolean())
      << "stored as it was";
  Browser.SetChecked("cbEnabled", true);
  Browser.Click("cbOK");
  EXPECT_EQ(Browser.ErrorMessage(), "");
  EXPECT_EQ(Host().Events, Paths{"edited:bob"});
}

}  // namespace
}  // namespace secdlg::testing
