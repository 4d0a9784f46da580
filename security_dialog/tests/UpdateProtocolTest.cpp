// The administration page under the update protocol: for each kind of event on it, the page the
// browser makes of the answer is the page a full render of the new state is; a tree click sends
// only the rows and buttons it changed.
#include <functional>

#include "security_dialog/tests/HostForm.h"

namespace secdlg::testing {
namespace {

using web::testing::TTestSession;

// The administration page over a small store: two users (alice with two grants), two groups
// (staff holding a permission and alice), three permissions.
class AdministrationPage : public DialogTest {
 public:
  AdministrationPage() {
    Rows().AddUser("alice");
    Rows().AddUser("bob");
    Rows().AddGroup("staff");
    Rows().AddGroup("guests");
    for (const char* permission : {"Read", "Write", "Publish"}) {
      Rows().AddPermission(permission);
    }
    Rows().AddGrantRow("alice", "Read");
    Rows().AddGrantRow("alice", "Write");
    Rows().AddGroupGrantRow("staff", "Read");
    Rows().AddMemberRow("alice", "staff");
  }

  // The index of the item of `tree` whose key is `key` under `parent` (empty: at the top).
  int Item(const char* tree, const std::string& key, const std::string& parent = {}) {
    const auto& view = Browser.Control<web::TIWTreeView>(tree);
    for (int i = 0; i < view.GetItemCount(); ++i) {
      const web::TIWTreeViewItem& item = *view.GetItem(i);
      const std::string up =
          item.GetParent() != nullptr ? std::string(web::KeyOf(*item.GetParent())) : "";
      if (web::KeyOf(item) == key && up == parent) {
        return i;
      }
    }
    throw web::testing::THarnessError(std::string(tree) + " has no item " + key);
  }
  void Click(const char* tree, const std::string& key, const std::string& parent = {}) {
    Browser.ClickTreeItem(tree, Item(tree, key, parent));
  }
};

// On tab page `tab`, selects `holder` and `candidate` in their trees and clicks `button`, which
// puts the one under the other.
std::function<void(AdministrationPage&, TTestSession&)> PutUnder(int tab, const char* holders,
                                                                 const char* holder,
                                                                 const char* candidates,
                                                                 const char* candidate,
                                                                 const char* button) {
  return [=](AdministrationPage& page, TTestSession& browser) {
    browser.SelectTab("tabPermissions", tab);
    page.Click(holders, holder);
    page.Click(candidates, candidate);
    browser.Click(button);
  };
}

struct PageEventRow {
  const char* Name;
  std::function<void(AdministrationPage&, TTestSession&)> Act;
};

class PageEvents : public AdministrationPage, public ::testing::WithParamInterface<PageEventRow> {};

TEST_P(PageEvents, LeaveTheBrowsersPageAsAFullRenderOfTheNewState) {
  OpenDialog();
  GetParam().Act(*this, Browser);
  EXPECT_EQ(TTestSession::Comparable(Browser.Page().CurrentHtml()),
            TTestSession::Comparable(Browser.RenderedAfresh()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageEvents,
    ::testing::Values(PageEventRow{"Selection", [](AdministrationPage& p,
                                                   TTestSession&) { p.Click("tvUsers", "bob"); }},
                      PageEventRow{"SelectionMoved",
                                   [](AdministrationPage& p, TTestSession&) {
                                     p.Click("tvUsers", "bob");
                                     p.Click("tvUsers", "alice");
                                   }},
                      PageEventRow{"Expand",
                                   [](AdministrationPage& p, TTestSession& b) {
                                     b.ToggleTreeItem("tvUsers", p.Item("tvUsers", "alice"));
                                   }},
                      PageEventRow{"TabChange",
                                   [](AdministrationPage& p, TTestSession& b) {
                                     b.SelectTab("tabPermissions", 1);
                                     p.Click("tvGroups", "guests");
                                   }},
                      PageEventRow{"Grant", PutUnder(0, "tvUsers", "bob", "tvPermissions",
                                                     "Publish", "btAddPermisson")},
                      PageEventRow{"Revoke",
                                   [](AdministrationPage& p, TTestSession& b) {
                                     p.Click("tvUsers", "Write", "alice");
                                     b.Click("btRemovePermission");
                                   }},
                      PageEventRow{"AddUserThroughTheEditor",
                                   [](AdministrationPage&, TTestSession& b) {
                                     b.Click("btAddUser");
                                     b.Type("edUserName", "carol");
                                     b.Click("cbOK");
                                   }},
                      PageEventRow{"RemoveUser",
                                   [](AdministrationPage& p, TTestSession& b) {
                                     p.Click("tvUsers", "bob");
                                     b.Click("btRemove");
                                   }},
                      PageEventRow{"GroupGrant", PutUnder(1, "tvGroups", "guests", "tvPermGroups",
                                                          "Write", "btAddPermGroup")},
                      PageEventRow{"MembershipChange",
                                   PutUnder(2, "tvGroupMembers", "guests", "tvUserMembers", "bob",
                                            "btAddPermMembers")}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(AdministrationPage, ATreeClickSendsTheTwoRowsAndTheButtonsItChanged) {
  OpenDialog();
  Click("tvUsers", "bob");
  Click("tvUsers", "alice");  // bob loses the mark, alice takes it; the buttons stay as they were
  const web::Response& answer = Browser.LastResponse();
  ASSERT_EQ(answer.Header("Content-Type"), "application/json");
  EXPECT_NE(answer.Body.find("\"parts\":[]"), std::string::npos) << answer.Body;
  size_t rows = 0;
  for (size_t at = answer.Body.find("{\"tree\":\"tvUsers\""); at != std::string::npos;
       at = answer.Body.find("{\"tree\":\"tvUsers\"", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 2u);
  EXPECT_LT(answer.Body.size(), 1000u);
}

}  // namespace
}  // namespace secdlg::testing
