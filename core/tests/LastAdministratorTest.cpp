// The store stays administrable: an action that would leave no enabled user holding the
// administration permission, directly or through a group, is refused before it writes anything,
// and so is the signed-in user's removing or disabling its own account. Two sessions that each
// remove one of the last two holders at once cannot both succeed.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/Passwords.h"
#include "core/SqlCommittedStore.h"
#include "core/tests/StoreFixture.h"

namespace core::testing {
namespace {

const std::string kAdmin = "Security administration";
constexpr const char* kLastHolder =
    "At least one enabled user must keep the permission Security administration, directly or "
    "through a group.";

// Deletes the row of that key, as a page does.
void DeleteRow(TzylBindary& bindary, const std::string& key) {
  ASSERT_TRUE(bindary.LocateKey(key)) << key;
  bindary.GetDataSet()->Delete();
}

// Removes a user as the administration page does: its grants first, then its row.
void RemoveUser(TzylSecurityManager& m, const std::string& user) {
  m.RunRemoval(UserRemoval(user), [&] {
    for (const char* permission : {"Read", "Security administration"}) {
      (void)m.GetUserBindary()->GetUserPermissions()->RemovePermission(user, permission);
    }
    DeleteRow(*m.GetUserBindary(), user);
  });
}

void RemoveGroup(TzylSecurityManager& m, const std::string& group) {
  m.RunRemoval(GroupRemoval(group), [&] {
    (void)m.GetGroupBindary()->GetGroupPermissions()->RemovePermission(group, kAdmin);
    DeleteRow(*m.GetGroupBindary(), group);
  });
}

// Edits one column of a row and posts it, straight on the data set: the manager checks every post.
void PostEdit(TzylBindary& bindary, const std::string& key, const std::string& column,
              const std::string& value) {
  ASSERT_TRUE(bindary.LocateKey(key)) << key;
  db::TDataSet& data = *bindary.GetDataSet();
  data.Edit();
  data.FieldByName(column)->SetAsString(value);
  try {
    data.Post();
  } catch (...) {
    data.Cancel();
    throw;
  }
}

struct RemovalCase {
  const char* title;
  // Who holds the permission before: "ann" by a grant of her own, "ann/Admins" as a member of
  // Admins, which is granted it.
  std::vector<std::string> holders;
  std::function<void(TzylSecurityManager&)> action;
  const char* outcome;  // "done" or the refusal
  std::vector<std::string> left;
};

// A store of its own: users me (signed in), ann, bob and cy (disabled), groups Admins and Staff
// (bob is in Staff), the administration permission and Read (ann holds Read); and then the
// holders of the administration permission that a case names.
template <class Store>
class AdministeredStore {
 public:
  explicit AdministeredStore(const std::vector<std::string>& holders) {
    FStore.Bind(*FManager, *FOwner);
    TStoreRows rows(*FManager);
    // Stored as hashed once for all cases: each hash takes a tenth of a second.
    static const std::string hash = HashPassword(kGoodPassword);
    rows.Unchecked().AddUser("me", hash);
    rows.AddUser("ann");
    rows.AddUser("bob");
    rows.AddUser("cy", "", false);
    rows.AddGroup("Admins");
    rows.AddGroup("Staff");
    rows.AddPermission(kAdmin);
    rows.AddPermission("Read");
    rows.AddGrantRow("ann", "Read");
    rows.AddMemberRow("bob", "Staff");
    Hold(holders);
    FManager->SetAdministrationPermission(kAdmin);
    EXPECT_TRUE(FManager->Login("me", kGoodPassword));
  }

  TzylSecurityManager& Manager() { return *FManager; }

  // Who holds the permission, as "ann" and "ann/Admins", sorted.
  std::vector<std::string> Holders() {
    std::vector<std::string> holders;
    for (const TAccessPath& holding : EnabledPathsTo(FManager->CommittedStore(), kAdmin)) {
      holders.push_back(holding.User + (holding.Group.empty() ? "" : "/" + holding.Group));
    }
    std::sort(holders.begin(), holders.end());
    return holders;
  }

  // Everything the users hold, and whether each user and group is there and each user enabled:
  // what a refusal must leave as it was.
  std::vector<std::string> Everything() {
    std::vector<std::string> lines;
    TCommittedStore& store = FManager->CommittedStore();
    for (const char* user : {"me", "ann", "bob", "cy"}) {
      std::vector<std::string> held = store.PermissionsOf(user);
      std::sort(held.begin(), held.end());
      const std::optional<TStoredUser> stored = store.FindUser(user);
      std::string line = std::string(user) + (!stored ? " gone" : stored->Enabled ? "" : " off");
      for (const std::string& permission : held) {
        line += "," + permission;
      }
      lines.push_back(line);
    }
    for (const char* group : {"Admins", "Staff"}) {
      lines.push_back(group +
                      std::string(store.HasName(TStoreTable::Groups, group) ? "" : " gone"));
    }
    return lines;
  }

 private:
  void Hold(const std::vector<std::string>& holders) {
    TStoreRows rows(*FManager);
    bool groupGranted = false;
    for (const std::string& holder : holders) {
      const size_t slash = holder.find('/');
      if (slash == std::string::npos) {
        rows.AddGrantRow(holder, kAdmin);
        continue;
      }
      rows.AddMemberRow(holder.substr(0, slash), holder.substr(slash + 1));
      if (!std::exchange(groupGranted, true)) {
        rows.AddGroupGrantRow(holder.substr(slash + 1), kAdmin);
      }
    }
  }

  Store FStore;  // declared first: its files outlive the data sets that use them
  std::unique_ptr<rtl::TComponent> FOwner = std::make_unique<rtl::TComponent>(nullptr);
  TzylSecurityManager* FManager = new TzylSecurityManager(FOwner.get());
};

template <class Store>
class LastAdministrator : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Store::Available()) {
      GTEST_SKIP() << Store::Name << " is not available here";
    }
  }
};
TYPED_TEST_SUITE(LastAdministrator, StoreKinds, StoreKindNames);

TYPED_TEST(LastAdministrator, IsKeptWhateverTheActionTakesAway) {
  using M = TzylSecurityManager;
  const auto revoke = [](const char* user, std::string permission) {
    return [=](M& m) {
      ASSERT_TRUE(m.GetUserBindary()->GetUserPermissions()->RemovePermission(user, permission));
    };
  };
  const auto revokeFromAdmins = [](M& m) {
    ASSERT_TRUE(m.GetGroupBindary()->GetGroupPermissions()->RemovePermission("Admins", kAdmin));
  };
  const auto leave = [](const char* user, const char* group) {
    return
        [=](M& m) { m.GetGroupBindary()->GetGroupMembershipBindary()->RemoveMember(user, group); };
  };
  const auto remove = [](const char* user) { return [=](M& m) { RemoveUser(m, user); }; };
  const auto disable = [](const char* user) {
    return [=](M& m) { PostEdit(*m.GetUserBindary(), user, "enabled", "false"); };
  };
  const RemovalCase cases[] = {
      {"revoking the only grant", {"ann"}, revoke("ann", kAdmin), kLastHolder, {"ann"}},
      {"revoking one of two grants", {"ann", "bob"}, revoke("ann", kAdmin), "done", {"bob"}},
      {"revoking a grant its holder also has through a group",
       {"ann", "ann/Admins"},
       revoke("ann", kAdmin),
       "done",
       {"ann/Admins"}},
      {"revoking the only group's grant",
       {"ann/Admins"},
       revokeFromAdmins,
       kLastHolder,
       {"ann/Admins"}},
      {"ending the only membership",
       {"ann/Admins"},
       leave("ann", "Admins"),
       kLastHolder,
       {"ann/Admins"}},
      {"ending one of two memberships",
       {"ann/Admins", "bob/Admins"},
       leave("ann", "Admins"),
       "done",
       {"bob/Admins"}},
      {"ending a membership of a group without the permission",
       {"bob/Admins"},
       leave("bob", "Staff"),
       "done",
       {"bob/Admins"}},
      {"removing the group of every holder",
       {"ann/Admins", "bob/Admins"},
       [](M& m) { RemoveGroup(m, "Admins"); },
       kLastHolder,
       {"ann/Admins", "bob/Admins"}},
      {"removing a group without the permission",
       {"ann/Admins"},
       [](M& m) { RemoveGroup(m, "Staff"); },
       "done",
       {"ann/Admins"}},
      {"removing the only holder", {"ann"}, remove("ann"), kLastHolder, {"ann"}},
      {"removing a holder while another holds it through a group",
       {"ann", "bob/Admins"},
       remove("ann"),
       "done",
       {"bob/Admins"}},
      {"removing a user who holds nothing", {"ann"}, remove("bob"), "done", {"ann"}},
      {"disabling the only holder", {"ann/Admins"}, disable("ann"), kLastHolder, {"ann/Admins"}},
      {"disabling one of two holders", {"ann", "bob"}, disable("ann"), "done", {"bob"}},
      {"a disabled holder does not count",
       {"ann", "cy"},
       revoke("ann", kAdmin),
       kLastHolder,
       {"ann"}},
      {"revoking another permission of the only holder",
       {"ann"},
       revoke("ann", "Read"),
       "done",
       {"ann"}},
      {"removing the permission itself",
       {"ann", "bob"},
       [](M& m) {
         TStoreRemoval removal;
         removal.Permissions.push_back(kAdmin);
         m.RunRemoval(removal, [&] { DeleteRow(*m.GetPermissionBindary(), kAdmin); });
       },
       kLastHolder,
       {"ann", "bob"}},
      {"renaming the permission",
       {"ann"},
       [](M& m) { PostEdit(*m.GetPermissionBindary(), kAdmin, "name", "Administration"); },
       kLastHolder,
       {"ann"}},
      {"removing one's own account",
       {"me", "ann"},
       remove("me"),
       "You cannot remove your own account.",
       {"ann", "me"}},
      {"disabling one's own account",
       {"me", "ann"},
       disable("me"),
       "You cannot disable your own account.",
       {"ann", "me"}},
      {"revoking one's own grant while another holds it",
       {"me", "ann"},
       revoke("me", kAdmin),
       "done",
       {"ann"}},
      {"removing a user when nobody holds the permission", {}, remove("ann"), "done", {}},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.title);
    AdministeredStore<TypeParam> store(c.holders);
    const std::vector<std::string> before = store.Everything();
    EXPECT_EQ(Outcome([&] { c.action(store.Manager()); }), c.outcome);
    EXPECT_EQ(store.Holders(), c.left);
    if (std::string(c.outcome) != "done") {
      EXPECT_EQ(store.Everything(), before) << "a refused action writes nothing";
    }
  }
}

TYPED_TEST(LastAdministrator, IsNotKeptWhenNoPermissionIsNamed) {
  AdministeredStore<TypeParam> store({"ann"});
  store.Manager().SetAdministrationPermission("");
  EXPECT_EQ(Outcome([&] { RemoveUser(store.Manager(), "ann"); }), "done");
  EXPECT_EQ(Outcome([&] { RemoveUser(store.Manager(), "me"); }), "done");
  EXPECT_EQ(store.Holders(), std::vector<std::string>{});
}

// An action that fails after the check is rolled back whole, and the data sets it wrote through
// show the store again.
TEST(RemovalRollback, LeavesTheStoreAndItsDataSetsAsTheyWere) {
  AdministeredStore<SQLiteStore> store({"ann", "bob"});
  TzylSecurityManager& m = store.Manager();
  TzylUserAccessBindary& grants = *m.GetUserBindary()->GetUserPermissions();
  const std::vector<std::string> before = store.Everything();
  EXPECT_EQ(Outcome([&] {
              m.RunRemoval(UserRemoval("ann"), [&] {
                ASSERT_TRUE(grants.RemovePermission("ann", "Read"));
                throw rtl::Exception("The host's own step failed");
              });
            }),
            "The host's own step failed");
  EXPECT_EQ(store.Everything(), before);
  EXPECT_TRUE(grants.HasGrant("ann", "Read")) << "and the data set shows it";
}

// A committed store on one session's own connection that reports when it has told who holds the
// permission, so that a test can let another session act between that check and the writes.
class TReportingStore : public TCommittedStore {
 public:
  TReportingStore(TzylSecurityManager& manager, db::TSQLiteConnection& connection,
                  std::function<void()> checked)
      : FStore(manager, connection, DefaultTableNames(manager)), FChecked(std::move(checked)) {}

  bool HasName(TStoreTable table, const std::string& name) override {
    return FStore.HasName(table, name);
  }
  std::optional<TStoredUser> FindUser(const std::string& name) override {
    return FStore.FindUser(name);
  }
  bool RecordSignIn(const std::string& name, const std::string& hash) override {
    return FStore.RecordSignIn(name, hash);
  }
  bool StorePasswordHash(const std::string& name, const std::string& hash) override {
    return FStore.StorePasswordHash(name, hash);
  }
  std::vector<std::string> PermissionsOf(const std::string& user) override {
    return FStore.PermissionsOf(user);
  }
  void ForEachAccessPath(TAccessOf of, const std::string& name,
                         const std::function<void(const TAccessPath&)>& path) override {
    FStore.ForEachAccessPath(of, name, path);
    FChecked();
  }
  void ForEachUser(const std::function<void(const TUserActivity&)>& user) override {
    FStore.ForEachUser(user);
  }
  std::optional<uint64_t> GrantsVersion() override { return FStore.GrantsVersion(); }

 private:
  TSqlCommittedStore FStore;
  std::function<void()> FChecked;
};

// Two sessions, each with its own connection to one store file, the way two processes or two
// pooled demo sessions reach it.
class RacingSessions : public ::testing::Test {
 protected:
  struct Session {
    std::unique_ptr<rtl::TComponent> Owner = std::make_unique<rtl::TComponent>(nullptr);
    TzylSecurityManager* Manager = new TzylSecurityManager(Owner.get());
    db::TSQLiteConnection* Connection = new db::TSQLiteConnection(Owner.get());
  };

  void Open(Session& session, std::function<void()> checked) {
    session.Connection->SetDatabaseName(FStore.Path.string());
    // Longer than the first session waits for the second: the second must outwait the first.
    session.Connection->SetBusyTimeout(60000);
    BindDefaultStore(*session.Manager, *session.Connection, *session.Owner);
    session.Manager->SetCommittedStore(std::make_unique<TReportingStore>(
        *session.Manager, *session.Connection, std::move(checked)));
    session.Manager->SetAdministrationPermission(kAdmin);
  }

  SQLiteStore FStore;
  std::unique_ptr<rtl::TComponent> FOwner = std::make_unique<rtl::TComponent>(nullptr);
};

TEST_F(RacingSessions, CannotEachRemoveOneOfTheLastTwoAdministrators) {
  TzylSecurityManager* setup = new TzylSecurityManager(FOwner.get());
  FStore.Bind(*setup, *FOwner);
  TStoreRows rows(*setup);
  rows.AddPermission(kAdmin);
  for (const char* user : {"ann", "bob"}) {
    rows.AddUser(user);
    rows.AddGrantRow(user, kAdmin);
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool firstChecked = false;
  bool secondChecked = false;
  Session first;
  Session second;
  // The first session, having checked, waits for the second to check too: were check and writes
  // not one transaction, both would find two holders and both would remove theirs. Kept apart,
  // the second cannot check before the first has committed, and the wait ends unanswered.
  Open(first, [&] {
    std::unique_lock lock(mutex);
    firstChecked = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(2), [&] { return secondChecked; });
  });
  Open(second, [&] {
    const std::lock_guard lock(mutex);
    secondChecked = true;
    changed.notify_all();
  });

  std::string secondOutcome;
  std::thread racer([&] {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return firstChecked; });
    }
    secondOutcome = Outcome([&] { RemoveUser(*second.Manager, "bob"); });
  });
  const std::string firstOutcome = Outcome([&] { RemoveUser(*first.Manager, "ann"); });
  racer.join();

  EXPECT_EQ(firstOutcome, "done");
  EXPECT_EQ(secondOutcome, kLastHolder);
  std::vector<std::string> left;
  for (const TAccessPath& holding : EnabledPathsTo(setup->CommittedStore(), kAdmin)) {
    left.push_back(holding.User);
  }
  EXPECT_EQ(left, std::vector<std::string>{"bob"});
}

}  // namespace
}  // namespace core::testing
