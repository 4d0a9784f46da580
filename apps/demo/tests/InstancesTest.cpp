// Two instances of the demo on one store, as two processes on one machine share a SQLite file and
// instances on several machines share a PostgreSQL database: each has its own storage, pool and
// sessions, and nothing but the store tells one of the other's changes. A user added through one
// signs in through the other, a user removed through one loses the session on the other at its
// next request, and the other's administration page shows a change at its next request.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/tests/StoreKinds.h"
#include "apps/demo/tests/TreeItems.h"
#include "platform/db/PgTable.h"
#include "platform/web/testing/TestSession.h"

namespace demo::testing {
namespace {

const char* const kPassword = "instances-admin-password";

class Instances : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (!KindAvailable(GetParam())) {
      GTEST_SKIP() << kNoPgServer;
    }
    Store.emplace(GetParam());
    PrepareStore(Store->Storage(), "", kPassword);
    First.emplace(Store->NewStorage());
    Second.emplace(Store->NewStorage());
  }

  // A browser on `instance`, signed in as `user`.
  static std::unique_ptr<web::testing::TTestSession> SignedIn(DemoApplication& instance,
                                                              const std::string& user,
                                                              const std::string& password) {
    auto browser = std::make_unique<web::testing::TTestSession>(instance.Application());
    browser->Open();
    browser->Type("edUserName", user);
    browser->Type("edPassword", password);
    browser->Click("btSignIn");
    return browser;
  }
  static std::string SignedInAs(const web::testing::TTestSession& browser) {
    const web::testing::THtmlTag* name = browser.Page().FindById("lbSignedIn");
    return name != nullptr ? name->Get("title") : std::string();
  }
  static void ClickUser(web::testing::TTestSession& browser, const std::string& user) {
    browser.ClickTreeItem("tvUsers", ItemIndex(browser.Control<web::TIWTreeView>("tvUsers"), user));
  }
  static db::TDataSet& UsersShown(web::testing::TTestSession& browser) {
    return *DemoSessionOf(browser.GetSession()).Manager().GetUserBindary()->GetDataSet();
  }
  // On PostgreSQL another connection's commit reaches the page's data sets once its announcement
  // has arrived, which a person's next click never outruns but a test's may.
  static void AwaitAnnouncement(db::TDataSet& shown) {
    if (auto* table = dynamic_cast<db::TPgTable*>(&shown)) {
      ASSERT_TRUE(table->GetConnection()->AwaitAnnouncement(30000));
    }
  }

  std::optional<KindStore> Store;
  // Both serve until the test ends: the package's resources are registered while either lives.
  std::optional<DemoApplication> First;
  std::optional<DemoApplication> Second;
};

TEST_P(Instances, AUserAddedThroughOneSignsInThroughTheOtherAndLosesThatSessionWhenRemoved) {
  auto admin = SignedIn(*First, "admin", kPassword);
  admin->Click("btSecuritySettings");
  admin->Click("btAddUser");
  admin->Type("edUserName", "frank");
  admin->Type("edPassword", "Wq3z-harbour-81");
  admin->Type("edVerify", "Wq3z-harbour-81");
  admin->Click("cbOK");

  auto frank = SignedIn(*Second, "frank", "Wq3z-harbour-81");
  ASSERT_EQ(SignedInAs(*frank), "Signed in as frank");
  frank->Open();
  ASSERT_EQ(SignedInAs(*frank), "Signed in as frank");

  ClickUser(*admin, "frank");
  admin->Click("btRemove");
  frank->Open();
  EXPECT_EQ(SignedInAs(*frank), "");
  EXPECT_EQ(frank->ErrorMessage(), kSessionEnded);
  EXPECT_FALSE(DemoSessionOf(frank->GetSession()).IsSignedIn());
}

TEST_P(Instances, TheOtherInstancesAdministrationPageShowsAChangeAtItsNextRequest) {
  auto watcher = SignedIn(*Second, "admin", kPassword);
  watcher->Click("btSecuritySettings");
  db::TDataSet& shown = UsersShown(*watcher);
  const int before = shown.GetRecordCount();

  auto admin = SignedIn(*First, "admin", kPassword);
  admin->Click("btSecuritySettings");
  ClickUser(*admin, "bob");
  admin->Click("btRemove");
  AwaitAnnouncement(shown);
  watcher->Open();
  EXPECT_EQ(shown.GetRecordCount(), before - 1);
  EXPECT_FALSE(shown.Locate("username", std::string("bob")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Instances, AllKinds(), KindParamName);

}  // namespace
}  // namespace demo::testing
