// The demo's pages in a browser session: signing in (one message for every failure, throttled
// retries, a new session id), the main page with its right-gated button, the audit trail fed by
// the administration page's events and by its grant and membership changes, shown escaped, the
// package's pictures on the administration page, the documents form governed by the policies its
// designer stores, and signing out; and two sessions on one store:
// a session whose user was removed, disabled or given another password ends at its next request
// (but not the session in which the user changed it), and the other session's changes never let a
// stale page write for a user that is gone.
#include <gtest/gtest.h>

#include <sodium.h>
#include <fstream>
#include <iterator>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "apps/demo/AccessReviewExport.h"
#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/tests/TempDir.h"
#include "apps/demo/tests/TreeItems.h"
#include "apps/demo/uDemoAccessReview.h"
#include "apps/demo/uDemoDocuments.h"
#include "apps/demo/uDemoMain.h"
#include "apps/demo/uDemoSignIn.h"
#include "core/Passwords.h"
#include "form_policy/uIWFormPolicyDesigner.h"
#include "package/PackageResources.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/SqlStatement.h"
#include "platform/web/KeyedItems.h"
#include "platform/web/testing/TestSession.h"
#include "security_dialog/uIWSecDlgForm.h"

namespace demo::testing {
namespace {

const char* const kPassword = "correct horse";

class Pages : public ::testing::Test {
 protected:
  Pages() : Setup(PrepareStore(Folder.File("data"), "", kPassword)), Demo(Setup.Path, Settings()) {
    Browser.Open();
  }
  static core::TSignInThrottleSettings Settings() {
    core::TSignInThrottleSettings settings;
    settings.PairFreeFailures = 3;
    settings.AddressFreeFailures = 5;
    settings.FirstPause = std::chrono::minutes{1};
    return settings;
  }
  void SetPassword(const std::string& user, const std::string& password, bool enabled) {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(Setup.Path);
    connection.ExecSQL("UPDATE users SET password = ?1, enabled = ?2 WHERE username = ?3",
                       {core::HashPassword(password), enabled, user});
  }
  void SignIn(const std::string& user, const std::string& password) {
    SignInOn(Browser, user, password);
  }
  static void SignInOn(web::testing::TTestSession& browser, const std::string& user,
                       const std::string& password) {
    browser.Type("edUserName", user);
    browser.Type("edPassword", password);
    browser.Click("btSignIn");
  }
  bool OnSignInPage() const {
    return Browser.Page().FindById("btSignIn") != nullptr &&
           Browser.Page().FindById("btSecuritySettings") == nullptr;
  }
  std::string Message() const { return Browser.Page().ElementText("lbMessage"); }
  // Whom the main page's header says is signed in; empty off the main page.
  static std::string SignedInAs(const web::testing::TTestSession& browser) {
    const web::testing::THtmlTag* name = browser.Page().FindById("lbSignedIn");
    return name != nullptr ? name->Get("title") : std::string();
  }
  // The rows of the audit table on the page, newest first, as "administrator: action name".
  std::vector<std::string> AuditRows() const {
    const std::string html = Browser.Page().ElementHtml("gdAudit");
    std::vector<std::string> rows;
    for (size_t at = html.find("<tr><td>"); at != std::string::npos;
         at = html.find("<tr><td>", at + 1)) {
      std::vector<std::string> cells;
      const size_t end = html.find("</tr>", at);
      for (size_t cell = html.find("<td>", at); cell < end; cell = html.find("<td>", cell + 1)) {
        const size_t begin = cell + 4;
        cells.push_back(
            web::testing::DecodeEntities(html.substr(begin, html.find("</td>", begin) - begin)));
      }
      rows.push_back(cells.at(1) + ": " + cells.at(2) + " " + cells.at(3));
    }
    return rows;
  }
  // A session of its own from `address`, on the sign-in page.
  std::unique_ptr<web::testing::TTestSession> From(const std::string& address) {
    auto browser = std::make_unique<web::testing::TTestSession>(Demo.Application());
    browser->SetClientAddress(address);
    browser->Open();
    return browser;
  }

  TempDir Folder;
  StoreSetup Setup;
  DemoApplication Demo;
  web::testing::TTestSession Browser{Demo.Application()};
};

TEST_F(Pages, ASessionNotSignedInSeesTheSignInPage) {
  EXPECT_TRUE(OnSignInPage());
  EXPECT_EQ(Browser.Page().ElementText("lbUserName"), "User name");
  EXPECT_EQ(Browser.Page().ElementText("lbPassword"), "Password");
  EXPECT_EQ(Browser.Page().ElementText("btSignIn"), "Sign in");
}

struct FailureRow {
  const char* Name;
  const char* User;
  const char* Password;
};

class SignInFailure : public Pages, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(SignInFailure, GetsTheOneMessageAndStaysOnTheSignInPage) {
  SetPassword("dave", "dave's password", false);
  const std::string id = Browser.GetSession().GetId();
  SignIn(GetParam().User, GetParam().Password);
  EXPECT_TRUE(OnSignInPage());
  EXPECT_EQ(Message(), kSignInFailed);
  EXPECT_EQ(Browser.GetSession().GetId(), id);
  EXPECT_EQ(Browser.FieldValue("edPassword"), "");  // the typed password is not sent back
}

INSTANTIATE_TEST_SUITE_P(Rows, SignInFailure,
                         ::testing::Values(FailureRow{"wrong_password", "admin", "wrong"},
                                           FailureRow{"unknown_user", "nobody", kPassword},
                                           FailureRow{"disabled_user", "dave", "dave's password"},
                                           FailureRow{"no_password_set", "alice", ""}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Pages, SigningInRenewsTheSessionAndShowsTheMainPage) {
  const std::string id = Browser.GetSession().GetId();
  const std::string token = Browser.GetSession().GetToken();
  SignIn("admin", kPassword);
  EXPECT_NE(Browser.GetSession().GetId(), id);
  EXPECT_EQ(SignedInAs(Browser), "Signed in as admin");
  EXPECT_EQ(Browser.Page().ElementText("lbSignedIn"), "Administrator");  // the full name
  EXPECT_NE(Browser.GetSession().GetToken(), token) << "a token read before sign-in is no use";
  EXPECT_TRUE(Browser.IsShown("btSecuritySettings"));
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);  // the sign-in page has ended
}

TEST_F(Pages, AFloodOfNewSessionsKeepsNoAdministratorOut) {
  web::Request flood = web::MakeRequest("GET", "/");
  flood.ClientAddress = "192.0.2.7";
  auto floodWith = [&](int requests) {
    for (int i = 0; i < requests; ++i) {
      ASSERT_EQ(Demo.Application().Handle(flood).Status, 200) << "request " << i;
    }
  };
  floodWith(20'000);
  std::vector<std::unique_ptr<web::testing::TTestSession>> admins;
  for (const char* address : {"192.0.2.7", "198.51.100.9"}) {
    admins.push_back(From(address));
    SignInOn(*admins.back(), "admin", kPassword);
    EXPECT_EQ(SignedInAs(*admins.back()), "Signed in as admin") << address;
  }
  floodWith(2'000);  // many times the address's share of sessions not signed in
  for (const auto& admin : admins) {
    admin->Open();
    EXPECT_EQ(SignedInAs(*admin), "Signed in as admin");
  }
  EXPECT_LE(Demo.Application().GetSessionCount(),
            Demo.Application().GetSessionSettings().GuestsPerClient + admins.size() + 1);
}

TEST_F(Pages, TheUserNameBoxHasTheFocusAndEnterInThePasswordBoxSignsIn) {
  EXPECT_TRUE(Browser.Page().FindById("edUserName")->Has("autofocus"));
  Browser.Type("edUserName", "admin");
  Browser.Type("edPassword", kPassword);
  Browser.PressEnter("edPassword");
  EXPECT_EQ(SignedInAs(Browser), "Signed in as admin");
}

TEST_F(Pages, RepeatedFailuresShutTheUserAtThatAddressEvenForTheRightPassword) {
  // Before the session's data sets first read the users.
  SetPassword("alice", "alice's password", true);
  Browser.SetClientAddress("192.0.2.7");
  for (int i = 0; i < 4; ++i) {
    SignIn("Admin", "guess");
  }
  SignIn("admin", kPassword);
  EXPECT_TRUE(OnSignInPage());
  EXPECT_EQ(Message(), kSignInFailed);
  // Another user is not held up, nor the user from elsewhere.
  SignIn("alice", "alice's password");
  EXPECT_EQ(SignedInAs(Browser), "Signed in as alice");
  const auto elsewhere = From("198.51.100.9");
  SignInOn(*elsewhere, "admin", kPassword);
  EXPECT_EQ(SignedInAs(*elsewhere), "Signed in as admin");
}

TEST_F(Pages, GuessesFromOtherAddressesNeverKeepTheUserOut) {
  // Wrong passwords for the administrator from eight addresses, each until it is shut.
  for (int i = 1; i <= 8; ++i) {
    const auto attacker = From("203.0.113." + std::to_string(i));
    for (int guess = 0; guess < 6; ++guess) {
      SignInOn(*attacker, "admin", "guess");
      EXPECT_EQ(attacker->Page().ElementText("lbMessage"), kSignInFailed);
    }
  }
  Browser.SetClientAddress("192.0.2.10");
  SignIn("admin", kPassword);
  EXPECT_EQ(SignedInAs(Browser), "Signed in as admin");
}

TEST_F(Pages, RepeatedFailuresFromOneAddressShutItForEveryUser) {
  Browser.SetClientAddress("192.0.2.7");
  // One failure each for six names: no name is shut, the address is.
  for (const char* user : {"root", "guest", "test", "oracle", "pi", "Admin"}) {
    SignIn(user, "guess");
  }
  SignIn("admin", kPassword);
  EXPECT_TRUE(OnSignInPage());
  EXPECT_EQ(Message(), kSignInFailed);
  // The administrator from elsewhere is not held up.
  const auto elsewhere = From("198.51.100.9");
  SignInOn(*elsewhere, "admin", kPassword);
  EXPECT_EQ(SignedInAs(*elsewhere), "Signed in as admin");
}

TEST_F(Pages, SecuritySettingsAndTheAuditTrailOnlyForHoldersOfTheRight) {
  AuditTrail(Demo.Context().Store).Append("admin", "User added", "erin");
  SetPassword("alice", "alice's password", true);
  SignIn("alice", "alice's password");
  EXPECT_EQ(Browser.Page().ElementText("lbSignedIn"), "Alice Archer");
  EXPECT_FALSE(Browser.IsShown("rgSecuritySettings"));
  EXPECT_FALSE(Browser.IsShown("btSecuritySettings"));
  EXPECT_TRUE(Browser.IsShown("btDocuments"));
  EXPECT_FALSE(Browser.IsShown("gdAudit"));
  EXPECT_TRUE(Browser.IsShown("btChangePassword")) << "every user changes the own password";
  // A forged click does not open the page either.
  auto& main = Browser.ActiveFormAs<TDemoMainForm>();
  main.EntryClick(&Browser.Control<web::TIWButton>("btSecuritySettings"));
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

TEST_F(Pages, SecuritySettingsOpensTheAdministrationPage) {
  SignIn("admin", kPassword);
  Browser.Click("btSecuritySettings");
  EXPECT_NE(dynamic_cast<secdlg::TIWSecDlgForm*>(&Browser.ActiveForm()), nullptr);
  Browser.Click("btClose");
  EXPECT_EQ(SignedInAs(Browser), "Signed in as admin");
}

struct PictureRow {
  const char* Name;
  const char* Url;
  const char* Resource;
};

class Pictures : public Pages, public ::testing::WithParamInterface<PictureRow> {};

// The pictures the administration page registers are served from the package's image table.
TEST_P(Pictures, AreThePackagesOwn) {
  SignIn("admin", kPassword);
  Browser.Click("btSecuritySettings");
  const std::optional<rtl::TResource> picture = pkg::ImageResources().Find(GetParam().Resource);
  ASSERT_TRUE(picture.has_value());
  const web::Response& file = Browser.Send(web::MakeRequest("GET", GetParam().Url));
  EXPECT_EQ(file.Status, 200);
  EXPECT_EQ(file.Header("Content-Type"), "image/gif");
  EXPECT_EQ(file.Body, picture->Text());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Pictures,
    ::testing::Values(PictureRow{"user", "/files/user.gif", "IW_GFX_USER"},
                      PictureRow{"groups", "/files/groups.gif", "IW_GFX_GROUPS"},
                      PictureRow{"permission", "/files/permission.gif", "IW_GFX_PERMISSION"},
                      PictureRow{"userpermission", "/files/userpermission.gif",
                                 "IW_GFX_USERPERMISSION"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Pages, DialogEventsShowTheirLineAndFillTheAuditEscaped) {
  SignIn("admin", kPassword);
  auto& main = Browser.ActiveFormAs<TDemoMainForm>();
  main.SecurityDlg->TriggerGroupAdded(nullptr, "Auditors");
  main.SecurityDlg->TriggerUserEdited(nullptr, "<b>bob</b>");
  Browser.Open();
  EXPECT_EQ(Browser.Page().ElementText("lbLastEvent"), "User <b>bob</b> was edited");
  EXPECT_EQ(Browser.Html().find("<b>bob"), std::string::npos);
  EXPECT_EQ(AuditRows(), (std::vector<std::string>{"admin: User edited <b>bob</b>",
                                                   "admin: Group added Auditors"}));
}

// Grants, memberships and the Membership page's Remove raise no dialog event: the demo records
// them from its own data sets, and every removed user once, from either page.
TEST_F(Pages, EveryChangeOnTheAdministrationPageIsOneLineOfTheAuditTrail) {
  SignIn("admin", kPassword);
  Browser.Click("btSecuritySettings");
  Browser.ActiveFormAs<secdlg::TIWSecDlgForm>();
  auto click = [&](const char* tree, const std::string& key, const std::string& parent = {}) {
    Browser.ClickTreeItem(tree, ItemIndex(Browser.Control<web::TIWTreeView>(tree), key, parent));
  };
  click("tvUsers", "bob");
  click("tvPermissions", "Edit documents");
  Browser.Click("btAddPermisson");
  click("tvUsers", "Edit documents", "bob");
  Browser.Click("btRemovePermission");
  click("tvGroups", "Readers");
  click("tvPermGroups", "Publish documents");
  Browser.Click("btAddPermGroup");
  click("tvGroups", "Publish documents", "Readers");
  Browser.Click("btRemovePermGroup");
  click("tvGroupMembers", "Editors");
  click("tvUserMembers", "bob");
  Browser.Click("btAddPermMembers");
  click("tvGroupMembers", "bob", "Editors");
  Browser.Click("btRemovePermMembers");
  click("tvUserMembers", "carol");
  Browser.Click("btRemoveMembers");
  click("tvUsers", "dave");
  Browser.Click("btRemove");
  Browser.Click("btClose");

  EXPECT_EQ(Browser.Page().ElementText("lbLastEvent"), "User dave was deleted");
  const char* const expected[] = {"User deleted dave",
                                  "Permission revoked Read documents from user dave",
                                  "User deleted carol",
                                  "Member removed bob from group Editors",
                                  "Member added bob to group Editors",
                                  "Permission revoked Publish documents from group Readers",
                                  "Permission granted Publish documents to group Readers",
                                  "Permission revoked Edit documents from user bob",
                                  "Permission granted Edit documents to user bob"};
  const std::vector<std::string> rows = AuditRows();
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(rows[i], std::string("admin: ") + expected[i]);
  }
}

TEST_F(Pages, TheAuditTableShowsTheLatestEntriesAndMoreOnRequest) {
  SignIn("admin", kPassword);
  auto& main = Browser.ActiveFormAs<TDemoMainForm>();
  const int limit = main.gdAudit->GetRowLimit();
  ASSERT_GT(limit, 0);
  const int entries = 2 * limit + 5;
  for (int i = 0; i < entries; ++i) {
    main.SecurityDlg->TriggerUserEdited(nullptr, "user" + std::to_string(i));
  }
  Browser.Open();
  for (const int shown : {limit, 2 * limit, entries}) {
    const std::vector<std::string> rows = AuditRows();
    ASSERT_EQ(static_cast<int>(rows.size()), shown);
    EXPECT_EQ(rows.front(), "admin: User edited user" + std::to_string(entries - 1));
    EXPECT_EQ(rows.back(), "admin: User edited user" + std::to_string(entries - shown));
    EXPECT_EQ(Browser.IsShown("gdAudit-more"), shown < entries);
    if (shown < entries) {
      Browser.Click("gdAudit-more");
    }
  }
  // Without a limit the table shows the whole trail.
  main.gdAudit->SetRowLimit(0);
  Browser.Open();
  EXPECT_EQ(static_cast<int>(AuditRows().size()), entries);
}

TEST_F(Pages, SigningOutAnswersWithTheSignInPageOfASessionBegunAfresh) {
  SignIn("admin", kPassword);
  const std::string id = Browser.GetSession().GetId();
  const std::string token = Browser.GetSession().GetToken();
  Browser.Click("btSignOut");
  EXPECT_TRUE(OnSignInPage()) << "the answer itself, not a stale main page";
  EXPECT_EQ(Browser.ErrorMessage(), kSignedOut);
  EXPECT_EQ(Browser.Html().find("Signed in as"), std::string::npos);
  EXPECT_EQ(Browser.Page().FindById("gdAudit"), nullptr);
  EXPECT_EQ(Demo.Application().FindSession(id), nullptr);
  EXPECT_NE(Browser.GetSession().GetToken(), token);
  EXPECT_EQ(Demo.Application().GetSessionCount(), 1u);
  Browser.Open();
  EXPECT_EQ(Browser.ErrorMessage(), "") << "said once";
  SignIn("admin", kPassword);
  EXPECT_EQ(SignedInAs(Browser), "Signed in as admin");
}

// Before sign-in a session holds nothing of the store; signed in, its manager; the administration
// page's data sets only while that page is shown.
TEST_F(Pages, ASessionHoldsTheStoreOnlyWhileItNeedsIt) {
  TDemoSession& before = DemoSessionOf(Browser.GetSession());
  EXPECT_EQ(before.GetComponentCount(), 0);
  SignIn("admin", "wrong");
  EXPECT_EQ(before.GetComponentCount(), 0) << "a failed sign-in keeps nothing";
  SignIn("admin", kPassword);
  TDemoSession& signedIn = DemoSessionOf(Browser.GetSession());
  EXPECT_EQ(signedIn.GetComponentCount(), 1);
  EXPECT_FALSE(signedIn.HasAdministrationStore());
  Browser.Click("btSecuritySettings");
  EXPECT_TRUE(signedIn.HasAdministrationStore());
  Browser.Click("btClose");
  EXPECT_FALSE(signedIn.HasAdministrationStore());
  EXPECT_EQ(signedIn.GetComponentCount(), 1);
}

// Another session of the store: another browser on the same application.
class TwoSessions : public Pages {
 public:
  // Changes the store as another process would, on a connection of its own.
  void Store(const std::string& sql, const std::vector<rtl::Variant>& params = {}) const {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(Setup.Path);
    connection.ExecSQL(sql, params);
  }
  void SignInOther() {
    Other.Open();
    SignInOn(Other, "admin", kPassword);
  }

 protected:
  int64_t Count(const std::string& sql, const std::vector<rtl::Variant>& params) const {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(Setup.Path);
    db::SqlStatement statement(connection, sql);
    for (size_t i = 0; i < params.size(); ++i) {
      statement.Bind(static_cast<int>(i) + 1, params[i]);
    }
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }
  bool EndedToSignIn() const {
    return OnSignInPage() && Browser.ErrorMessage() == kSessionEnded &&
           !DemoSessionOf(Browser.GetSession()).IsSignedIn();
  }
  void ClickItem(const char* tree, const std::string& key) {
    Browser.ClickTreeItem(tree, ItemIndex(Browser.Control<web::TIWTreeView>(tree), key));
  }

  web::testing::TTestSession Other{Demo.Application()};
};

struct UserChangeRow {
  const char* Name;
  std::function<void(TwoSessions&)> Change;
  bool Ends;
};

class UserChange : public TwoSessions, public ::testing::WithParamInterface<UserChangeRow> {};

// The administrator is on the administration page when the store changes; its next click (Add
// User) either ends the session before anything is opened, or opens the editor.
TEST_P(UserChange, EndsTheSessionOfItsUserAtTheNextRequest) {
  SignIn("admin", kPassword);
  Browser.Click("btSecuritySettings");
  const std::string id = Browser.GetSession().GetId();
  GetParam().Change(*this);
  Browser.Click("btAddUser");
  EXPECT_EQ(EndedToSignIn(), GetParam().Ends);
  EXPECT_EQ(Browser.GetSession().GetId() != id, GetParam().Ends);
  EXPECT_EQ(Browser.GetSession().GetFormCount(), GetParam().Ends ? 1 : 3);
  Browser.Open();
  EXPECT_EQ(Browser.ErrorMessage(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UserChange,
    ::testing::Values(
        UserChangeRow{
            "Removed",
            [](TwoSessions& store) { store.Store("DELETE FROM users WHERE username = 'admin'"); },
            true},
        UserChangeRow{"Disabled",
                      [](TwoSessions& store) {
                        store.Store("UPDATE users SET enabled = 0 WHERE username = 'admin'");
                      },
                      true},
        UserChangeRow{"PasswordChanged",
                      [](TwoSessions& store) {
                        store.Store("UPDATE users SET password = ?1 WHERE username = 'admin'",
                                    {core::HashPassword("another password")});
                      },
                      true},
        UserChangeRow{"SamePasswordStoredAgain",
                      [](TwoSessions& store) {
                        store.Store("UPDATE users SET password = ?1 WHERE username = 'admin'",
                                    {core::HashPassword(kPassword)});
                      },
                      true},
        UserChangeRow{"SignedInInAnotherSession", [](TwoSessions& store) { store.SignInOther(); },
                      false},
        UserChangeRow{"FullNameEdited",
                      [](TwoSessions& store) {
                        store.Store(
                            "UPDATE users SET full_name = 'A. D. Min' WHERE username = 'admin'");
                      },
                      false}),
    [](const auto& row) { return std::string(row.param.Name); });

// A hash of weaker settings is renewed by the sign-in that finds it: that session, and the others
// of the same user, go on.
TEST_F(TwoSessions, TheRehashAtSignInEndsNoSession) {
  char weak[crypto_pwhash_STRBYTES];
  ASSERT_EQ(crypto_pwhash_str(weak, kPassword, std::strlen(kPassword), crypto_pwhash_OPSLIMIT_MIN,
                              crypto_pwhash_MEMLIMIT_MIN),
            0);
  Store("UPDATE users SET password = ?1 WHERE username = 'admin'", {std::string(weak)});
  SignIn("admin", kPassword);
  SignInOther();
  Browser.Open();
  Other.Open();
  EXPECT_EQ(SignedInAs(Browser), "Signed in as admin");
  EXPECT_EQ(SignedInAs(Other), "Signed in as admin");
  EXPECT_EQ(Count("SELECT count(*) FROM users WHERE username = 'admin' AND password = ?1",
                  {std::string(weak)}),
            0)
      << "the weak hash was renewed";
}

// The session that changed the password goes on; the user's other sessions end at their next
// request, and the trail names the change, never the password.
TEST_F(TwoSessions, AUserChangesTheOwnPasswordAndTheUsersOtherSessionsEnd) {
  const std::string before = "alice's password", after = "Hj4w-Rp8z-3nTq";
  SetPassword("alice", before, true);
  SignIn("alice", before);
  Other.Open();
  SignInOn(Other, "alice", before);
  ASSERT_TRUE(Browser.IsShown("btChangePassword"));
  Browser.Click("btChangePassword");
  Browser.Type("edCurrentPassword", before);
  Browser.Type("edNewPassword", after);
  Browser.Type("edConfirmPassword", after);
  Browser.Click("btOK");
  EXPECT_EQ(SignedInAs(Browser), "Signed in as alice");
  EXPECT_EQ(Browser.Page().ElementText("lbLastEvent"), "Password changed");
  EXPECT_EQ(Count("SELECT count(*) FROM audit WHERE administrator = 'alice' AND "
                  "action = 'Password changed' AND name = ''",
                  {}),
            1);
  EXPECT_EQ(Count("SELECT count(*) FROM audit WHERE name LIKE ?1 OR name LIKE ?2",
                  {"%" + after + "%", "%" + before + "%"}),
            0);

  Browser.Open();
  EXPECT_EQ(SignedInAs(Browser), "Signed in as alice");
  EXPECT_EQ(Browser.ErrorMessage(), "");
  Other.Open();
  EXPECT_NE(Other.Page().FindById("btSignIn"), nullptr);
  EXPECT_EQ(Other.ErrorMessage(), kSessionEnded);

  Browser.Click("btSignOut");
  Browser.Open();
  SignIn("alice", before);
  EXPECT_EQ(Message(), kSignInFailed);
  SignIn("alice", after);
  EXPECT_EQ(SignedInAs(Browser), "Signed in as alice");
}

TEST_F(TwoSessions, TheOldPasswordOfAChangedAndDisabledUserIsRefusedInASessionThatTriedBefore) {
  SetPassword("dave", "old password", true);
  SignIn("dave", "a guess");
  ASSERT_EQ(Message(), kSignInFailed);
  SetPassword("dave", "new password", false);
  SignIn("dave", "old password");
  EXPECT_TRUE(OnSignInPage());
  EXPECT_EQ(Message(), kSignInFailed);
  SignIn("dave", "new password");
  EXPECT_EQ(Message(), kSignInFailed);
}

TEST_F(TwoSessions, AStalePagesGrantToARemovedUserWritesNothing) {
  SignIn("admin", kPassword);
  Browser.Click("btSecuritySettings");
  ClickItem("tvUsers", "carol");
  ClickItem("tvPermissions", "Edit documents");
  Store("DELETE FROM users WHERE username = 'carol'");
  Browser.Click("btAddPermisson");
  EXPECT_EQ(Count("SELECT count(*) FROM user_grants WHERE username = 'carol'", {}), 0);
  // A user made later under the name starts with nothing.
  Store("INSERT INTO users (username, enabled) VALUES ('carol', 1)");
  EXPECT_EQ(Count("SELECT count(*) FROM user_grants WHERE username = 'carol'", {}), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM memberships WHERE username = 'carol'", {}), 0);
}

TEST_F(TwoSessions, TheAdministrationPagesDataSetsCatchUpAtTheStartOfTheNextRequest) {
  SignIn("admin", kPassword);
  Browser.Click("btSecuritySettings");
  db::TDataSet& users =
      *DemoSessionOf(Browser.GetSession()).Manager().GetUserBindary()->GetDataSet();
  const int shown = users.GetRecordCount();
  Store("INSERT INTO users (username, enabled) VALUES ('grace', 1)");
  EXPECT_EQ(users.GetRecordCount(), shown) << "nothing re-read between requests";
  Browser.Open();
  EXPECT_EQ(users.GetRecordCount(), shown + 1);
}

TEST_F(TwoSessions, APendingInsertSurvivesAnotherSessionsChange) {
  SignIn("admin", kPassword);
  Browser.Click("btSecuritySettings");
  Browser.Click("btAddUser");
  Browser.Type("edUserName", "frank");
  Browser.Type("edFullName", "Frank Typed");
  Browser.Post(Browser.PageFields());  // the typed values reach the record being inserted
  Store("UPDATE users SET full_name = 'Changed Elsewhere' WHERE username = 'bob'");
  Store("INSERT INTO users (username, enabled) VALUES ('grace', 1)");
  Browser.Open();
  EXPECT_EQ(Browser.FieldValue("edUserName"), "frank");
  EXPECT_EQ(Browser.FieldValue("edFullName"), "Frank Typed");
  Browser.Click("cbOK");
  EXPECT_EQ(Count("SELECT count(*) FROM users WHERE username = 'frank' AND full_name = ?1",
                  {std::string("Frank Typed")}),
            1);
  EXPECT_EQ(Count("SELECT count(*) FROM users WHERE full_name = 'Changed Elsewhere'", {}), 1);
}

// The sample documents form: open to every signed-in user, its Form Policy button to holders of
// the security administration permission, and governed by the policies defined for it.
class Documents : public TwoSessions {
 protected:
  void OpenDocumentsAs(web::testing::TTestSession& browser, const std::string& user,
                       const std::string& password) {
    browser.Open();
    if (browser.Page().FindById("btSignIn") != nullptr) {
      SignInOn(browser, user, password);
    }
    browser.Click("btDocuments");
  }
  // How the page shows the control: "enabled", "disabled", "hidden" or "read-only".
  std::string StateOf(web::testing::TTestSession& browser, const std::string& id) {
    const web::testing::THtmlTag* tag = browser.Page().FindById(id);
    if (!browser.IsShown(id)) {
      return "hidden";
    }
    // A check box's element is its label; the box inside says whether it can be used.
    const auto& tags = browser.Page().Tags();
    const bool boxDisabled = std::any_of(tags.begin(), tags.end(), [&](const auto& input) {
      return input.Name == "input" && input.Get("name") == id && input.Has("disabled");
    });
    if (!browser.IsEnabled(id) || boxDisabled) {
      return "disabled";
    }
    return tag->Has("readonly") ? "read-only" : "enabled";
  }
};

TEST_F(Documents, OpenForEveryUserWithTheFormPolicyButtonForAdministratorsOnly) {
  SetPassword("alice", "alice's password", true);
  OpenDocumentsAs(Other, "alice", "alice's password");
  EXPECT_EQ(Other.ActiveForm().GetTitle(), "Documents");
  EXPECT_FALSE(Other.IsShown("btFormPolicy"));
  // The policies were read; the store's data sets are not kept for the form.
  EXPECT_FALSE(DemoSessionOf(Other.GetSession()).HasAdministrationStore());
  // A forged click opens nothing either.
  Other.ActiveFormAs<TDemoDocumentsForm>().btFormPolicyClick(nullptr);
  EXPECT_EQ(Other.GetSession().GetFormCount(), 2);
  Other.Click("btSave");
  EXPECT_EQ(Other.Page().ElementText("lbStatus"), "Quarterly report was saved.");
  Other.Click("btBack");
  EXPECT_NE(Other.Page().FindById("btDocuments"), nullptr);

  OpenDocumentsAs(Browser, "admin", kPassword);
  EXPECT_TRUE(Browser.IsShown("btFormPolicy"));
  Browser.Click("btFormPolicy");
  const auto& designer = Browser.ActiveFormAs<formpolicy::TIWFormPolicyDesigner>();
  // The form's buttons, edit and check box, not its labels nor its own two buttons.
  std::vector<std::string> components;
  for (int i = 0; i < designer.tvComponents->GetItemCount(); ++i) {
    components.push_back(std::string(web::KeyOf(*designer.tvComponents->GetItem(i))));
  }
  EXPECT_EQ(components,
            (std::vector<std::string>{"TIWEdit", "edDocument", "TIWDBCheckBox", "cbFinal",
                                      "TIWButton", "btSave", "btPublish", "btDelete"}));
}

// The administrator defines a policy in the designer; alice, without its permission, finds its
// controls disabled the next time she opens the form, and usable once she holds it.
TEST_F(Documents, APolicyMadeInTheDesignerGovernsTheFormUntilItsPermissionIsGranted) {
  SetPassword("alice", "alice's password", true);
  OpenDocumentsAs(Browser, "admin", kPassword);
  Browser.Click("btFormPolicy");
  Browser.Type("edAddPolicy", "Documents editing");
  Browser.Click("btAddPolicy");
  Browser.ClickTreeItem("tvPolicies", 0);
  Browser.Choose("rgPolicyType", core::kPolicyEnable);
  for (const char* component : {"btSave", "btPublish"}) {
    Browser.ClickTreeItem(
        "tvComponents",
        ItemIndex(Browser.Control<web::TIWTreeView>("tvComponents"), component, "TIWButton"));
    Browser.Click("btAddComp");
  }
  EXPECT_TRUE(DemoSessionOf(Browser.GetSession()).HasAdministrationStore());
  Browser.Click("btOK");
  EXPECT_EQ(Browser.ActiveForm().GetTitle(), "Documents");
  EXPECT_FALSE(DemoSessionOf(Browser.GetSession()).HasAdministrationStore());
  EXPECT_EQ(Count("SELECT count(*) FROM permissions WHERE name = 'Documents editing' AND "
                  "item = 'btSave,btPublish' AND action = 0 AND form_name = 'DemoDocumentsForm'",
                  {}),
            1);

  OpenDocumentsAs(Other, "alice", "alice's password");
  EXPECT_EQ(StateOf(Other, "btSave"), "disabled");
  EXPECT_EQ(StateOf(Other, "btPublish"), "disabled");
  EXPECT_EQ(StateOf(Other, "btDelete"), "enabled");
  Other.Click("btBack");

  Store("INSERT INTO user_grants (username, permission) VALUES ('alice', 'Documents editing')");
  Other.Click("btDocuments");
  EXPECT_EQ(StateOf(Other, "btSave"), "enabled");
  EXPECT_EQ(StateOf(Other, "btPublish"), "enabled");
}

struct GovernedRow {
  const char* Name;
  int Type;
  const char* Component;
  const char* State;
};

class GovernedControl : public Documents, public ::testing::WithParamInterface<GovernedRow> {};

// Each policy type on each kind of control, for alice without the permission and through a group
// that holds it.
TEST_P(GovernedControl, FollowsThePolicyTypeForUsersWithoutThePermission) {
  SetPassword("alice", "alice's password", true);
  Store(
      "INSERT INTO permissions (name, item, action, form_name) VALUES ('Governs', ?1, ?2, "
      "'DemoDocumentsForm')",
      {std::string(GetParam().Component), GetParam().Type});
  OpenDocumentsAs(Other, "alice", "alice's password");
  EXPECT_EQ(StateOf(Other, GetParam().Component), GetParam().State);
  if (GetParam().Type == core::kPolicyCustom) {
    EXPECT_EQ(Other.Page().ElementText("lbNote"),
              std::string("The custom policy Governs governs ") + GetParam().Component + ".");
  }
  Other.Click("btBack");
  Store("INSERT INTO group_grants (\"group\", permission) VALUES ('Editors', 'Governs')");
  Other.Click("btDocuments");  // alice is one of the Editors
  EXPECT_EQ(StateOf(Other, GetParam().Component), "enabled");
  EXPECT_EQ(Other.Page().ElementText("lbNote"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Types, GovernedControl,
    ::testing::Values(
        GovernedRow{"DisabledButton", core::kPolicyEnable, "btSave", "disabled"},
        GovernedRow{"HiddenButton", core::kPolicyShow, "btDelete", "hidden"},
        GovernedRow{"ReadOnlyEdit", core::kPolicyReadOnly, "edDocument", "read-only"},
        GovernedRow{"ReadOnlyCheckBoxIsDisabled", core::kPolicyReadOnly, "cbFinal", "disabled"},
        GovernedRow{"CustomLeavesItToTheHost", core::kPolicyCustom, "btPublish", "enabled"}),
    [](const auto& row) { return std::string(row.param.Name); });

// --- The Access Review page

class AccessReviewPage : public Pages {
 protected:
  TDemoAccessReviewForm& Review() { return Browser.ActiveFormAs<TDemoAccessReviewForm>(); }
  // The tree's items in order, a child indented under its parent.
  static std::vector<std::string> Lines(const web::TIWTreeView& tree) {
    std::vector<std::string> lines;
    for (int i = 0; i < tree.GetItemCount(); ++i) {
      const web::TIWTreeViewItem& item = *tree.GetItem(i);
      lines.push_back((item.GetParent() != nullptr ? "  " : "") + std::string(item.GetCaption()));
    }
    return lines;
  }
  int IndexOf(const web::TIWTreeView& tree, const std::string& key) {
    for (int i = 0; i < tree.GetItemCount(); ++i) {
      if (tree.GetItem(i)->GetKey() == key) {
        return i;
      }
    }
    ADD_FAILURE() << "no item " << key;
    return 0;
  }
  std::vector<std::string> AuditActions() {
    std::vector<std::string> actions;
    for (const AuditEntry& entry : AuditTrail(Demo.Context().Store).Latest(20)) {
      actions.push_back(entry.Administrator + " " + entry.Action);
    }
    return actions;
  }
};

TEST_F(AccessReviewPage, OnlyForHoldersOfTheRight) {
  SetPassword("alice", "alice's password", true);
  SignIn("alice", "alice's password");
  EXPECT_FALSE(Browser.IsShown("btAccessReview"));
  Browser.ActiveFormAs<TDemoMainForm>().EntryClick(
      &Browser.Control<web::TIWButton>("btAccessReview"));  // a forged click
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

TEST_F(AccessReviewPage, ShowsAUsersPermissionsAndAPermissionsHoldersWithTheirSources) {
  SignIn("admin", kPassword);
  Browser.Click("btAccessReview");
  EXPECT_EQ(Review().tvUsers->GetItemCount(), 5);
  EXPECT_NE(std::string(Review().tvUsers->GetItem(IndexOf(*Review().tvUsers, "dave"))->GetCaption())
                .find("[disabled]"),
            std::string::npos);
  Browser.ClickTreeItem("tvUsers", IndexOf(*Review().tvUsers, "carol"));
  EXPECT_EQ(Lines(*Review().tvDetail),
            (std::vector<std::string>{"Edit documents", "  through group Editors", "Read documents",
                                      "  through group Editors", "  through group Readers"}));
  EXPECT_EQ(Browser.Page().ElementText("lbDetail"), "Permissions of carol: 2");
  Browser.ClickTreeItem("tvPermissions", IndexOf(*Review().tvPermissions, "Read documents"));
  const std::vector<std::string> holders = Lines(*Review().tvDetail);
  ASSERT_EQ(holders.size(), 9u);
  EXPECT_EQ(holders[0].rfind("alice [inactive]", 0), 0u) << holders[0];
  EXPECT_EQ(holders[7].rfind("dave [disabled]", 0), 0u) << holders[7];
  EXPECT_EQ(holders[8], "  own grant");
  // Filtering keeps the users and permissions whose names hold the text, in any case.
  Browser.Type("edFilter", "PUBLISH");
  Browser.Click("btApply");
  EXPECT_EQ(Lines(*Review().tvPermissions), std::vector<std::string>{"Publish documents"});
  EXPECT_EQ(Review().tvUsers->GetItemCount(), 0);
  EXPECT_EQ(AuditActions(), std::vector<std::string>{"admin Access review opened"});
}

TEST_F(AccessReviewPage, ARecentSignInIsNotMarkedAndABadNumberOfDaysIsRefused) {
  SignIn("admin", kPassword);
  Browser.Click("btAccessReview");
  const auto adminLine = [&] {
    return std::string(
        Review().tvUsers->GetItem(IndexOf(*Review().tvUsers, "admin"))->GetCaption());
  };
  EXPECT_EQ(adminLine().find("[inactive]"), std::string::npos) << adminLine();
  EXPECT_NE(adminLine().find("1 sign-in, last "), std::string::npos) << adminLine();
  Browser.Type("edDays", "0");
  Browser.Click("btApply");
  EXPECT_EQ(Browser.ErrorMessage(),
            "The number of days must be a whole number from 1 to 36500, not \"0\".");
}

TEST_F(AccessReviewPage, ShowsNamesAsText) {
  {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(Setup.Path);
    connection.ExecSQL("INSERT INTO users (username, full_name) VALUES ('eve', '<img src=x>')");
  }
  SignIn("admin", kPassword);
  Browser.Click("btAccessReview");
  const std::string eve(Review().tvUsers->GetItem(IndexOf(*Review().tvUsers, "eve"))->GetCaption());
  EXPECT_NE(eve.find("eve (&lt;img src=x&gt;)"), std::string::npos) << eve;
  EXPECT_EQ(Browser.Html().find("<img src=x>"), std::string::npos);
}

TEST_F(AccessReviewPage, PreviewsTheDocumentsFormAsTheChosenUserGetsIt) {
  db::TSQLiteConnection store(nullptr);
  store.SetDatabaseName(Setup.Path);
  store.ExecSQL(
      "INSERT INTO permissions (name, item, action, form_name) VALUES "
      "('Saving', 'btSave', 0, 'DemoDocumentsForm'), "
      "('Seeing', 'btSave,btArchive', 1, 'DemoDocumentsForm')");
  store.ExecSQL("INSERT INTO group_grants (\"group\", permission) VALUES ('Editors', 'Saving')");
  SignIn("admin", kPassword);
  Browser.Click("btAccessReview");
  Browser.Click("btPreview");
  EXPECT_EQ(Browser.ErrorMessage(), "Choose a user to preview the Documents form as.");
  Browser.ClickTreeItem("tvUsers", IndexOf(*Review().tvUsers, "alice"));  // one of the Editors
  Browser.Click("btPreview");
  EXPECT_EQ(Browser.ErrorMessage(), "");
  EXPECT_EQ(Browser.Page().ElementText("lbDetail"), "Documents form as alice gets it");
  EXPECT_EQ(Lines(*Review().tvDetail),
            (std::vector<std::string>{"btSave: hidden [two policy types: hidden wins]",
                                      "  policy Saving (disabled): held, through group Editors",
                                      "  policy Seeing (hidden): not held",
                                      "btArchive: hidden [not on the form]",
                                      "  policy Seeing (hidden): not held"}));
  store.ExecSQL("INSERT INTO user_grants (username, permission) VALUES ('alice', 'Seeing')");
  Browser.Click("btPreview");
  const std::vector<std::string> granted = Lines(*Review().tvDetail);
  ASSERT_EQ(granted.size(), 5u);
  EXPECT_EQ(granted[0], "btSave: usable [two policy types: hidden wins]");
  EXPECT_EQ(granted[2], "  policy Seeing (hidden): held, own grant");
}

TEST_F(AccessReviewPage, ExportsTheWholeReviewAsADownload) {
  SignIn("admin", kPassword);
  Browser.Click("btAccessReview");
  Browser.Click("btExport");
  ASSERT_EQ(Browser.Downloads().size(), 1u);
  EXPECT_EQ(Browser.Downloads()[0].first, kReviewFileName);
  const std::string& csv = Browser.Downloads()[0].second;
  EXPECT_EQ(csv.rfind("user,full name,enabled,last access,permission,source\r\n", 0), 0u);
  EXPECT_NE(csv.find("\r\ncarol,Carol Clark,yes,,Read documents,group Readers\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\ndave,Dave Dawson,no,,Read documents,own\r\n"), std::string::npos);
  EXPECT_EQ(AuditActions(), (std::vector<std::string>{"admin Access review exported",
                                                      "admin Access review opened"}));
  // The download, written as it is sent and compressed on the way, is the command line's file.
  EXPECT_EQ(Browser.LastResponse().Header("Content-Encoding"), "gzip");
  const std::string file = Folder.File("review.csv");
  ExportAccessReview(Demo.Context().Store, file, "ops-user");
  std::ifstream in(file, std::ios::binary);
  const std::string exported((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  EXPECT_EQ(csv, exported);
}

TEST_F(AccessReviewPage, ADownloadCutOffIsAuditedAsSuch) {
  SignIn("admin", kPassword);
  Browser.Click("btAccessReview");
  web::TFormFields fields = Browser.PageFields();
  web::testing::TTestSession::SetField(fields, "IW_Event", "btExport");
  web::Request click = web::MakeRequest("POST", "/event", web::EncodeFormUrlEncoded(fields));
  click.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  click.Cookies[Demo.Application().GetCookieName()] = Browser.GetSession().GetId();
  web::Response answer = Demo.Application().Handle(click);
  ASSERT_TRUE(answer.Producer);
  struct TGone : std::exception {};
  // The client goes away at the first piece.
  EXPECT_THROW(answer.Producer([](std::string_view) { throw TGone(); }), TGone);
  const std::vector<AuditEntry> latest = AuditTrail(Demo.Context().Store).Latest(1);
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0].Action, kReviewExported);
  EXPECT_EQ(latest[0].Name, std::string(kReviewFileName) + " (cut off)");
  // The session was let go: it answers its next event.
  Browser.ClickTreeItem("tvUsers", 0);
  EXPECT_EQ(Browser.LastRefusal(), web::Refusal::None);
}

}  // namespace
}  // namespace demo::testing
