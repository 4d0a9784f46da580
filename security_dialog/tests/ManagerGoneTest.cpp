// The administration page and its editors after the host has destroyed the security manager under
// them: every button that works on the store answers with the dialog's error and changes nothing,
// the trees still select, the Close and Cancel buttons still leave, and the session goes on. The
// editors post nothing, since no manager would hash a typed password any more.
#include <utility>

#include "security_dialog/tests/HostForm.h"

namespace secdlg::testing {
namespace {

constexpr const char* kNoManager = "You must specify a Security Controller";
constexpr const char* kCloseOfTab[] = {"btClose", "btCloseGroup", "btCloseMembers"};

// A tree item clicked before the button, so that the button is enabled.
using Selection = std::pair<const char*, int>;

// Two users, alice with a grant and a membership; two permissions; a group with a grant. The
// host owns the data sets, so they outlive the manager.
class ManagerGone : public DialogTest {
 protected:
  ManagerGone() {
    Rows().AddUser("alice");
    Rows().AddUser("bob");
    Rows().AddPermission("Read");
    Rows().AddPermission("Write");
    Rows().AddGrantRow("alice", "Read");
    Rows().AddGroup("Staff");
    Rows().AddGroupGrantRow("Staff", "Read");
    Rows().AddMemberRow("alice", "Staff");
    for (const auto& [path, bindary] : Host().Manager->Bindaries()) {
      Tables.push_back(bindary->GetDataSet());
    }
  }

  // Opens the page on `tab`, destroys the manager, then selects: selecting needs no store.
  void OpenAndDestroyManager(int tab, const std::vector<Selection>& selections) {
    OpenDialog();
    Browser.SelectTab("tabPermissions", tab);
    delete std::exchange(Host().Manager, nullptr);
    for (const auto& [tree, index] : selections) {
      Browser.ClickTreeItem(tree, index);
    }
    EXPECT_EQ(Browser.ErrorMessage(), "");
  }
  // Each table's row count and state.
  std::vector<std::pair<int, db::TDataSetState>> Store() const {
    std::vector<std::pair<int, db::TDataSetState>> store;
    for (const db::TDataSet* table : Tables) {
      store.emplace_back(table->GetRecordCount(), table->GetState());
    }
    return store;
  }
  bool PageIsActive() const {
    return dynamic_cast<TIWSecDlgForm*>(&Browser.ActiveForm()) != nullptr;
  }

  std::vector<db::TDataSet*>
      Tables;  // users, user grants, groups, group grants, members, permissions
};

struct ButtonRow {
  const char* Button;
  int Tab;
  std::vector<Selection> Selections;
};

class PageButtons : public ManagerGone, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(PageButtons, AnswerWithTheDialogsErrorAndChangeNothing) {
  OpenAndDestroyManager(GetParam().Tab, GetParam().Selections);
  const auto before = Store();
  Browser.Click(GetParam().Button);
  EXPECT_EQ(Browser.ErrorMessage(), kNoManager);
  EXPECT_TRUE(PageIsActive());
  EXPECT_EQ(Store(), before);
  EXPECT_TRUE(Host().Events.empty());

  Browser.Click(kCloseOfTab[GetParam().Tab]);
  EXPECT_EQ(&Browser.ActiveForm(), &Host());
  EXPECT_EQ(Browser.ErrorMessage(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PageButtons,
    ::testing::Values(ButtonRow{"btAddUser", 0, {}}, ButtonRow{"btEditUser", 0, {{"tvUsers", 0}}},
                      ButtonRow{"btRemove", 0, {{"tvUsers", 0}}},
                      ButtonRow{"btAddPermisson", 0, {{"tvUsers", 0}, {"tvPermissions", 1}}},
                      ButtonRow{"btRemovePermission", 0, {{"tvUsers", 1}}},
                      ButtonRow{"btAddGroup", 1, {}},
                      ButtonRow{"btEditGroup", 1, {{"tvGroups", 0}}},
                      ButtonRow{"btRemoveGroup", 1, {{"tvGroups", 0}}},
                      ButtonRow{"btAddPermGroup", 1, {{"tvGroups", 0}, {"tvPermGroups", 1}}},
                      ButtonRow{"btRemovePermGroup", 1, {{"tvGroups", 1}}},
                      ButtonRow{
                          "btAddPermMembers", 2, {{"tvGroupMembers", 0}, {"tvUserMembers", 1}}},
                      ButtonRow{"btRemovePermMembers", 2, {{"tvGroupMembers", 1}}},
                      ButtonRow{"btRemoveMembers", 2, {{"tvUserMembers", 1}}}),
    [](const auto& row) { return std::string(row.param.Button); });

struct EditorRow {
  const char* Name;
  int Tab;
  std::vector<Selection> Selections;
  const char* Opener;
  const char* NameBox;
  bool HasPassword;
};

class EditorButtons : public ManagerGone, public ::testing::WithParamInterface<EditorRow> {};

// The manager goes while the editor is open: OK posts nothing and leaves no typed password in
// the record; Cancel still returns to the page.
TEST_P(EditorButtons, OkPostsNothingAndCancelStillLeaves) {
  OpenDialog();
  Browser.SelectTab("tabPermissions", GetParam().Tab);
  for (const auto& [tree, index] : GetParam().Selections) {
    Browser.ClickTreeItem(tree, index);
  }
  Browser.Click(GetParam().Opener);
  const web::TIWAppForm& editor = Browser.ActiveForm();
  ASSERT_FALSE(PageIsActive());
  Browser.Type(GetParam().NameBox, "newcomer");
  if (GetParam().HasPassword) {
    Browser.Type("edPassword", "typed secret");
    Browser.Type("edVerify", "typed secret");
  }
  const auto pending = Store();
  delete std::exchange(Host().Manager, nullptr);

  Browser.Click("cbOK");
  EXPECT_EQ(Browser.ErrorMessage(), kNoManager);
  EXPECT_EQ(&Browser.ActiveForm(), &editor);
  EXPECT_EQ(Store(), pending);  // still in insert or edit mode, nothing posted
  db::TDataSet& users = *Tables[0];
  EXPECT_NE(users.FieldByName("password")->GetAsString(), "typed secret");

  Browser.Click("btCancel");
  EXPECT_TRUE(PageIsActive());
  for (const db::TDataSet* table : Tables) {
    EXPECT_EQ(table->GetState(), db::TDataSetState::dsBrowse);
  }
  EXPECT_FALSE(users.Locate("username", rtl::Variant("newcomer"), {}));
  EXPECT_FALSE(Tables[2]->Locate("name", rtl::Variant("newcomer"), {}));
  EXPECT_TRUE(Host().Events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Editors, EditorButtons,
    ::testing::Values(EditorRow{"AddUser", 0, {}, "btAddUser", "edUserName", true},
                      EditorRow{"EditUser", 0, {{"tvUsers", 0}}, "btEditUser", "edUserName", true},
                      EditorRow{"AddGroup", 1, {}, "btAddGroup", "edGroupName", false},
                      EditorRow{
                          "EditGroup", 1, {{"tvGroups", 0}}, "btEditGroup", "edGroupName", false}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace secdlg::testing
