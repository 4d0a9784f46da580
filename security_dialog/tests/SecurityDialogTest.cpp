// The security administration dialog and its page, driven through the web test harness as an
// administrator would use them.
#include "platform/rtl/Streaming.h"
#include "security_dialog/tests/HostForm.h"

namespace secdlg::testing {
namespace {

const std::string kHighlight = "<span style=\"background-color:blue\">";

// Buttons that need a selection, all disabled right after the page opens.
const char* const kSelectionButtons[] = {
    "btRemove",        "btRemovePermission",  "btEditUser",      "btAddPermisson",
    "btRemoveGroup",   "btRemovePermGroup",   "btEditGroup",     "btAddPermGroup",
    "btRemoveMembers", "btRemovePermMembers", "btAddPermMembers"};

class Page : public DialogTest {
 protected:
  Page() {
    Rows().AddUser("alice");
    Rows().AddUser("bob");
    Rows().AddUser("carol");
    Rows().AddPermission("Read");
    Rows().AddPermission("Write");
    Host().Manager->GetUserBindary()->GetUserPermissions()->AddPermission("alice", "Read");
  }
  TIWSecDlgForm& Form() { return Browser.ActiveFormAs<TIWSecDlgForm>(); }
};

TEST_F(Page, OpensOnTheUsersPageWithNothingSelected) {
  TIWSecDlgForm& form = OpenDialog();
  EXPECT_FALSE(Host().LastExecuteResult);  // Execute never reports what happened
  EXPECT_EQ(form.tabPermissions->GetActivePage(), 0);
  EXPECT_EQ(form.GetTitle(), "Security Settings");
  EXPECT_EQ(form.lbFormPolicy->GetCaption(), "Edit Permissions");
  ASSERT_EQ(form.tvUsers->GetItemCount(), 4);  // three users, alice's grant under her
  EXPECT_EQ(form.tvUsers->GetItem(1)->GetParent(), form.tvUsers->GetItem(0));
  EXPECT_EQ(form.tvUserMembers->GetItemCount(), 3);
  EXPECT_EQ(form.tvPermGroups->GetItemCount(), 2);
  EXPECT_EQ(Browser.Html().find(kHighlight), std::string::npos);
  for (const char* button : kSelectionButtons) {
    EXPECT_FALSE(Browser.IsEnabled(button)) << button;
  }
  for (const char* button : {"btAddUser", "btAddGroup", "btClose", "btCloseGroup"}) {
    EXPECT_TRUE(Browser.IsEnabled(button)) << button;
  }
  EXPECT_TRUE(form.IsPostBack);
}

TEST_F(Page, CaptionsAndTitlesComeFromTheComponent) {
  Host().Dialog->SetFormCaption("Access");
  Host().Dialog->SetUsersCaption("People");
  Host().Dialog->SetMembershipCaption("Teams");
  TIWSecDlgForm& form = OpenDialog();
  EXPECT_EQ(form.GetTitle(), "Access");
  EXPECT_EQ(form.IWTabControl1Page0->GetTitle(), "People");
  EXPECT_EQ(form.IWTabControl1Page1->GetTitle(), "Groups");
  EXPECT_EQ(form.IWTabControl1Page2->GetTitle(), "Teams");
  EXPECT_EQ(form.lbFormPolicy->GetCaption(), "Edit Permissions");
}

TEST_F(Page, WithoutGroupsOnlyTheUsersPageIsShownButAllAreBuilt) {
  Host().Dialog->SetShowGroups(false);
  TIWSecDlgForm& form = OpenDialog();
  EXPECT_TRUE(Browser.IsShown("IWTabControl1Page0"));
  EXPECT_FALSE(Browser.IsShown("IWTabControl1Page1"));
  EXPECT_FALSE(Browser.IsShown("IWTabControl1Page2"));
  EXPECT_NE(form.tvGroups, nullptr);
  EXPECT_EQ(form.tvUserMembers->GetItemCount(), 3);
}

TEST_F(Page, ClickHighlightsAndTheNextClickRestoresThePreviousItem) {
  TIWSecDlgForm& form = OpenDialog();
  web::TIWTreeView& users = *form.tvUsers;
  Browser.ClickTreeItem("tvUsers", 0);
  EXPECT_EQ(users.GetItem(0)->GetCaption(), kHighlight + "alice</span>");
  EXPECT_EQ(users.GetItem(0)->GetFontColor(), web::clWhite);
  EXPECT_EQ(form.tvUsersIndex, 0);
  EXPECT_EQ(users.GetSelectedItem(), users.GetItem(0));
  EXPECT_EQ(users.GetSelectedItemName(), "tvUsers0");

  Browser.ClickTreeItem("tvUsers", 2);  // bob
  EXPECT_EQ(users.GetItem(0)->GetCaption(), "alice");
  EXPECT_EQ(users.GetItem(0)->GetFontColor(), web::clBlue);  // once selected, stays blue
  EXPECT_EQ(users.GetItem(2)->GetCaption(), kHighlight + "bob</span>");
  EXPECT_EQ(users.GetItem(3)->GetFontColor(), web::clNone);  // never selected

  Browser.ClickTreeItem("tvUsers", 2);  // the highlighted item again
  EXPECT_EQ(users.GetItem(2)->GetCaption(), kHighlight + "bob</span>");
  EXPECT_EQ(form.tvUsersIndex, 2);

  Browser.ClickTreeItem("tvPermissions", 1);  // another tree leaves this one alone
  EXPECT_EQ(form.tvUsersIndex, 2);
  EXPECT_EQ(users.GetItem(2)->GetCaption(), kHighlight + "bob</span>");
  EXPECT_EQ(form.tvPermissions->GetItem(1)->GetCaption(), kHighlight + "Write</span>");
  EXPECT_NE(Browser.Html().find(kHighlight + "bob</span>"), std::string::npos);
}

TEST_F(Page, AfterARebuildTheFirstClickRestoresNothing) {
  TIWSecDlgForm& form = OpenDialog();
  Browser.ClickTreeItem("tvUsers", 2);
  form.RefreshUsers();
  EXPECT_EQ(form.tvUsersIndex, -1);
  EXPECT_EQ(form.tvUsers->GetSelectedItem(), nullptr);
  Browser.Open();
  Browser.ClickTreeItem("tvUsers", 3);
  EXPECT_EQ(form.tvUsers->GetItem(2)->GetFontColor(), web::clNone);
  EXPECT_EQ(form.tvUsers->GetItem(2)->GetCaption(), "bob");
}

TEST_F(Page, ButtonsFollowTheSelection) {
  OpenDialog();
  Browser.ClickTreeItem("tvUsers", 0);  // a user
  EXPECT_TRUE(Browser.IsEnabled("btRemove"));
  EXPECT_TRUE(Browser.IsEnabled("btEditUser"));
  EXPECT_FALSE(Browser.IsEnabled("btRemovePermission"));
  EXPECT_FALSE(Browser.IsEnabled("btAddPermisson"));  // no permission chosen yet
  EXPECT_FALSE(Browser.IsEnabled("btRemoveMembers"));

  Browser.ClickTreeItem("tvPermissions", 0);
  EXPECT_TRUE(Browser.IsEnabled("btAddPermisson"));

  Browser.ClickTreeItem("tvUsers", 1);  // alice's grant
  EXPECT_FALSE(Browser.IsEnabled("btRemove"));
  EXPECT_TRUE(Browser.IsEnabled("btRemovePermission"));
  EXPECT_TRUE(Browser.IsEnabled("btEditUser"));
  EXPECT_TRUE(Browser.IsEnabled("btAddPermisson"));  // a grant stands for its user

  Browser.ClickTreeItem("tvUserMembers", 1);
  EXPECT_TRUE(Browser.IsEnabled("btRemoveMembers"));
  EXPECT_FALSE(Browser.IsEnabled("btAddPermMembers"));  // no group chosen
}

struct FlagRow {
  const char* Name;
  void (TzylIWSecurityDlg::*Set)(bool);
  const char* Button;
  const char* Tree;  // clicked before looking; null: none
};

class Flags : public Page, public ::testing::WithParamInterface<FlagRow> {};

TEST_P(Flags, HoldForTheLifeOfThePage) {
  const FlagRow& row = GetParam();
  (Host().Dialog->*row.Set)(false);
  TIWSecDlgForm& form = OpenDialog();
  EXPECT_FALSE(Browser.IsEnabled(row.Button));
  if (row.Tree != nullptr) {
    Browser.ClickTreeItem(row.Tree, 0);
    Browser.ClickTreeItem(row.Tree, 2);
  }
  form.tvGroups->AddItem(nullptr, "Staff");  // a group to select on the Groups page
  form.tvGroupsIndex = 0;
  Browser.Open();
  EXPECT_FALSE(Browser.IsEnabled(row.Button));
}

INSTANTIATE_TEST_SUITE_P(
    Each, Flags,
    ::testing::Values(
        FlagRow{"CanAddUser", &TzylIWSecurityDlg::SetCanAddUser, "btAddUser", nullptr},
        FlagRow{"CanEditUser", &TzylIWSecurityDlg::SetCanEditUser, "btEditUser", "tvUsers"},
        FlagRow{"CanDeleteUser", &TzylIWSecurityDlg::SetCanDeleteUser, "btRemove", "tvUsers"},
        FlagRow{"CanDeleteUserOnMembership", &TzylIWSecurityDlg::SetCanDeleteUser,
                "btRemoveMembers", "tvUserMembers"},
        FlagRow{"CanAddGroup", &TzylIWSecurityDlg::SetCanAddGroup, "btAddGroup", nullptr},
        FlagRow{"CanEditGroup", &TzylIWSecurityDlg::SetCanEditGroup, "btEditGroup", nullptr},
        FlagRow{"CanDeleteGroup", &TzylIWSecurityDlg::SetCanDeleteGroup, "btRemoveGroup", nullptr}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Page, GroupButtonsAreEnabledFromTheRememberedSelectionWhenAllowed) {
  TIWSecDlgForm& form = OpenDialog();
  form.tvGroups->AddItem(nullptr, "Staff");
  form.tvGroupsIndex = 0;
  Browser.Open();
  EXPECT_TRUE(Browser.IsEnabled("btRemoveGroup"));
  EXPECT_TRUE(Browser.IsEnabled("btEditGroup"));
  EXPECT_FALSE(Browser.IsEnabled("btRemovePermGroup"));
}

TEST_F(Page, ConfirmationsAskExactlyAndADeclinedOneSubmitsNothing) {
  TIWSecDlgForm& form = OpenDialog();
  const std::pair<web::TIWButton*, const char*> rows[] = {
      {form.btRemovePermission, "Permission"}, {form.btRemove, "User"},
      {form.btRemovePermGroup, "Permission"},  {form.btRemoveGroup, "Group"},
      {form.btRemovePermMembers, "User"},      {form.btRemoveMembers, "User"}};
  for (const auto& [button, what] : rows) {
    EXPECT_EQ(button->GetClickScript(), std::string("return confirm(\"Are you sure you want to "
                                                    "remove the selected ") +
                                            what + "?\");")
        << button->GetName();
  }
  Browser.ClickTreeItem("tvUsers", 0);
  const std::string before = Browser.Html();
  Browser.AnswerConfirmations(false);
  Browser.Click("btRemove");
  ASSERT_FALSE(Browser.Confirmations().empty());
  EXPECT_EQ(Browser.Confirmations().back(), "Are you sure you want to remove the selected User?");
  EXPECT_EQ(Browser.Html(), before);  // nothing was submitted
}

TEST_F(Page, CloseReturnsToTheHostForm) {
  OpenDialog();
  Browser.Click("btClose");
  EXPECT_NE(dynamic_cast<THostForm*>(&Browser.ActiveForm()), nullptr);
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

TEST_F(Page, EventsReachTheHostWithTheComponentAsSender) {
  TIWSecDlgForm& form = OpenDialog();
  form.GetOnUserDeleted()(&form, "bob");
  EXPECT_EQ(Host().Events, std::vector<std::string>{"deleted:bob"});
}

TEST_F(Page, NamesAreShownEscapedAndLookedUpByTheirKeys) {
  const std::string hostile = "<img src=x onerror=alert(1)>";
  Rows().AddUser(hostile);
  TIWSecDlgForm& form = OpenDialog();
  EXPECT_EQ(Browser.Html().find("<img src=x"), std::string::npos);
  EXPECT_NE(Browser.Html().find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  Browser.ClickTreeItem("tvUsers", 4);
  const web::TIWTreeViewItem& item = *form.tvUsers->GetItem(4);
  EXPECT_EQ(web::KeyOf(item), hostile);
  EXPECT_EQ(item.GetCaption(), kHighlight + "&lt;img src=x onerror=alert(1)&gt;</span>");
  EXPECT_EQ(Browser.Html().find("<img src=x"), std::string::npos);
}

struct MisconfigurationRow {
  const char* Name;
  void (*Break)(THostForm&);
  const char* Message;
};

class Misconfiguration : public DialogTest,
                         public ::testing::WithParamInterface<MisconfigurationRow> {};

TEST_P(Misconfiguration, IsRefusedBeforeAnythingIsOpenedOrShown) {
  GetParam().Break(Host());
  db::TDataSet* users = Host().Manager->GetUserBindary()->GetDataSet();
  try {
    Host().Dialog->Execute();
    FAIL() << "Execute accepted a misconfigured dialog";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), GetParam().Message);
  }
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
  if (users != nullptr) {
    EXPECT_FALSE(users->GetActive());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Misconfiguration,
    ::testing::Values(
        MisconfigurationRow{"NoManager",
                            [](THostForm& host) { host.Dialog->SetSecurityManager(nullptr); },
                            "You must specify a Security Controller"},
        MisconfigurationRow{
            "NoUserDataSource",
            [](THostForm& host) { host.Manager->GetUserBindary()->SetDataSource(nullptr); },
            "You must specify a DataSource for the SecurityManager's UserBindary."},
        MisconfigurationRow{
            "NoGroupGrantsDataSet",
            [](THostForm& host) {
              host.Manager->GetGroupBindary()->GetGroupPermissions()->GetDataSource()->SetDataSet(
                  nullptr);
            },
            "You must specify a DataSet for the DataSource of the SecurityManager's "
            "GroupBindary.GroupPermissions."}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(Component, StartsWithItsDefaultsAndStreamsOnlyWhatDiffers) {
  RegisterSecurityDialogClasses();
  TzylIWSecurityDlg dialog(nullptr);
  dialog.SetName("Dialog1");
  EXPECT_TRUE(dialog.GetCanAddUser() && dialog.GetCanDeleteUser() && dialog.GetCanEditUser() &&
              dialog.GetCanAddGroup() && dialog.GetCanDeleteGroup() && dialog.GetCanEditGroup() &&
              dialog.GetShowGroups());
  EXPECT_EQ(dialog.GetUsersCaption(), "Users");
  dialog.SetCanDeleteUser(false);
  dialog.SetShowGroups(false);
  dialog.SetGroupsCaption("");
  const std::string text = rtl::WriteComponent(dialog);
  EXPECT_NE(text.find("CanDeleteUser = False"), std::string::npos) << text;
  EXPECT_EQ(text.find("CanAddUser"), std::string::npos) << text;
  EXPECT_EQ(text.find("GroupsCaption"), std::string::npos) << text;
  EXPECT_NE(text.find("FormCaption = \"Security Settings\""), std::string::npos) << text;

  std::unique_ptr<rtl::TComponent> copy = rtl::ReadComponent(text);
  auto& read = rtl::As<TzylIWSecurityDlg>(*copy);
  EXPECT_FALSE(read.GetCanDeleteUser());
  EXPECT_FALSE(read.GetShowGroups());
  EXPECT_TRUE(read.GetCanAddUser());
}

TEST(Component, ForgetsAManagerThatGoesAway) {
  rtl::TComponent owner(nullptr);
  auto* dialog = new TzylIWSecurityDlg(&owner);
  auto* sibling = new core::TzylSecurityManager(&owner);
  dialog->SetSecurityManager(sibling);
  delete sibling;
  EXPECT_EQ(dialog->GetSecurityManager(), nullptr);
  auto stranger = std::make_unique<core::TzylSecurityManager>(nullptr);  // another owner
  dialog->SetSecurityManager(stranger.get());
  stranger.reset();
  EXPECT_EQ(dialog->GetSecurityManager(), nullptr);
}

}  // namespace
}  // namespace secdlg::testing
