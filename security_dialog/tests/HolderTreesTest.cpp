// The trees of holders with their children as the rebuilds leave them, on stores with the rows
// that matter: none at all, names that match only when case or blanks are ignored, duplicates,
// and rows whose user or group is not listed. Then the same rebuilds against the plain loops
// they replace (one scan of the grants per holder, one membership lookup per group and user) on
// stores full of such rows. On the in-memory store, which keeps any row, the rows written as
// another program would have stored them, past the manager's checks of names.
#include <random>
#include <utility>

#include "security_dialog/tests/HostForm.h"

namespace secdlg::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct StoreContents {
  std::vector<std::string> Users;
  std::vector<std::string> Groups;
  Pairs GroupGrants;  // group, permission
  Pairs Memberships;  // user, group
};

void Fill(core::testing::TStoreRows store, const StoreContents& rows) {
  for (const std::string& user : rows.Users) {
    store.AddUser(user);
  }
  for (const std::string& group : rows.Groups) {
    store.AddGroup(group);
  }
  for (const auto& [group, permission] : rows.GroupGrants) {
    store.AddGroupGrantRow(group, permission);
  }
  for (const auto& [user, group] : rows.Memberships) {
    store.AddMemberRow(user, group);
  }
}

struct TreesRow {
  const char* Name;
  StoreContents Store;
  Paths Groups;        // tvGroups
  Paths GroupMembers;  // tvGroupMembers
};

class Rebuilds : public DialogTest, public ::testing::WithParamInterface<TreesRow> {};

TEST_P(Rebuilds, ShowWhatTheStoreHolds) {
  Fill(Rows().Unchecked(), GetParam().Store);
  TIWSecDlgForm& form = OpenDialog();
  EXPECT_EQ(TreePaths(*form.tvGroups), GetParam().Groups);
  EXPECT_EQ(TreePaths(*form.tvGroupMembers), GetParam().GroupMembers);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, Rebuilds,
    ::testing::Values(
        TreesRow{"EmptyTables", {}, {}, {}},
        TreesRow{"NoGroups", {{"alice"}, {}, {{"Staff", "Read"}}, {{"alice", "Staff"}}}, {}, {}},
        TreesRow{"NoUsers", {{}, {"Staff"}, {}, {{"alice", "Staff"}}}, {"Staff"}, {"Staff"}},
        TreesRow{"GrantsMatchedExactly",
                 {{},
                  {"Staff", "Guests"},
                  {{"staff", "Read"}, {"Staff ", "Read"}, {"Staff", "Write"}, {"Ghosts", "Read"}},
                  {}},
                 {"Staff", "Staff/Write", "Guests"},
                 {"Staff", "Guests"}},
        TreesRow{"DuplicateGroupNamesEachShowEveryGrantAndMember",
                 {{"alice"},
                  {"Staff", "Staff"},
                  {{"Staff", "Read"}, {"Staff", "Write"}},
                  {{"alice", "Staff"}}},
                 {"Staff", "Staff/Read", "Staff/Write", "Staff", "Staff/Read", "Staff/Write"},
                 {"Staff", "Staff", "Staff/alice", "Staff/alice"}},
        TreesRow{"DuplicateGrantsAreKeptInTableOrder",
                 {{}, {"Staff"}, {{"Staff", "Write"}, {"Staff", "Read"}, {"Staff", "Write"}}, {}},
                 {"Staff", "Staff/Write", "Staff/Read", "Staff/Write"},
                 {"Staff"}},
        TreesRow{"MembersFollowTheUsersOrder",
                 {{"carol", "alice", "bob"},
                  {"Staff"},
                  {},
                  {{"bob", "Staff"}, {"alice", "Staff"}, {"carol", "Staff"}}},
                 {"Staff"},
                 {"Staff", "Staff/carol", "Staff/alice", "Staff/bob"}},
        TreesRow{"AStoredPairIsShownOnce",
                 {{"alice"}, {"Staff"}, {}, {{"alice", "Staff"}, {"alice", "Staff"}}},
                 {"Staff"},
                 {"Staff", "Staff/alice"}},
        TreesRow{"MembersWithoutAUserOrGroupAreNeverShown",
                 {{"alice"},
                  {"Staff"},
                  {},
                  {{"ghost", "Staff"}, {"Alice", "Staff"}, {"alice", "staff"}, {"alice", "Gone"}}},
                 {"Staff"},
                 {"Staff"}},
        TreesRow{"BothUsersOfASharedNameAreShown",
                 {{"alice", "bob", "alice"}, {"Staff"}, {}, {{"alice", "Staff"}}},
                 {"Staff"},
                 {"Staff", "Staff/alice", "Staff/alice"}}),
    [](const auto& row) { return std::string(row.param.Name); });

// --- The rebuilds against the loops they replace

// Names of a small pool, so that most rows collide or match nothing.
const char* const kUserNames[] = {"ann", "ben", "cy", "Ann", "ann "};
const char* const kGroupNames[] = {"Ops", "Dev", "QA", "ops", "Gone"};
const char* const kPermissionNames[] = {"p1", "p2", "p3", "p4"};

// Users, groups, group grants and memberships drawn from the pools, and user grants into
// `userGrants`.
StoreContents RandomStore(unsigned seed, Pairs& userGrants) {
  std::mt19937 random(seed);
  auto pick = [&random](const auto& pool) { return std::string(pool[random() % std::size(pool)]); };
  StoreContents rows;
  for (int i = 0; i < 6; ++i) {
    rows.Users.push_back(pick(kUserNames));
    rows.Groups.push_back(pick(kGroupNames));
  }
  for (int i = 0; i < 30; ++i) {
    rows.GroupGrants.emplace_back(pick(kGroupNames), pick(kPermissionNames));
    rows.Memberships.emplace_back(pick(kUserNames), pick(kGroupNames));
    userGrants.emplace_back(pick(kUserNames), pick(kPermissionNames));
  }
  return rows;
}

// A holder table with its grants, walked as the page's plain loops walk them: for each holder,
// the whole grants table.
Paths PerHolderScans(core::TzylBindary& holders, const std::string& nameField,
                     core::TzylAccessBindary& grants, const std::string& holderField) {
  db::TDataSet& holderRows = *holders.GetDataSet();
  db::TDataSet& grantRows = *grants.GetDataSet();
  Paths paths;
  for (holderRows.First(); !holderRows.GetEof(); holderRows.Next()) {
    const std::string holder = holderRows.FieldByName(nameField)->GetAsString();
    paths.push_back(holder);
    for (grantRows.First(); !grantRows.GetEof(); grantRows.Next()) {
      if (grantRows.FieldByName(holderField)->GetAsString() == holder) {
        paths.push_back(holder + "/" +
                        grantRows.FieldByName(grants.GetPermissionField())->GetAsString());
      }
    }
  }
  return paths;
}

// The groups first, then for each group every listed user the membership bindary locates with it.
Paths PerPairLookups(core::TzylSecurityManager& manager) {
  Paths groups;
  Paths users;
  db::TDataSet& groupRows = *manager.GetGroupBindary()->GetDataSet();
  for (groupRows.First(); !groupRows.GetEof(); groupRows.Next()) {
    groups.push_back(groupRows.FieldByName("name")->GetAsString());
  }
  db::TDataSet& userRows = *manager.GetUserBindary()->GetDataSet();
  for (userRows.First(); !userRows.GetEof(); userRows.Next()) {
    users.push_back(userRows.FieldByName("username")->GetAsString());
  }
  Paths paths = groups;
  for (const std::string& group : groups) {
    for (const std::string& user : users) {
      if (manager.GetGroupBindary()->GetGroupMembershipBindary()->LocateKey(
              rtl::VarArrayOf({user, group}))) {
        paths.push_back(group + "/" + user);
      }
    }
  }
  return paths;
}

class OnePass : public DialogTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(OnePass, GivesWhatThePlainLoopsGive) {
  Pairs userGrants;
  Fill(Rows().Unchecked(), RandomStore(GetParam(), userGrants));
  for (const auto& [user, permission] : userGrants) {
    Rows().AddGrantRow(user, permission);
  }
  core::TzylSecurityManager& manager = *Host().Manager;
  TIWSecDlgForm& form = OpenDialog();
  core::TzylUserBindary& users = *manager.GetUserBindary();
  core::TzylGroupBindary& groups = *manager.GetGroupBindary();
  EXPECT_EQ(TreePaths(*form.tvUsers),
            PerHolderScans(users, "username", *users.GetUserPermissions(), "username"));
  EXPECT_EQ(TreePaths(*form.tvGroups),
            PerHolderScans(groups, "name", *groups.GetGroupPermissions(), "group"));
  EXPECT_EQ(TreePaths(*form.tvGroupMembers), PerPairLookups(manager));
}

INSTANTIATE_TEST_SUITE_P(Seeds, OnePass, ::testing::Range(1u, 9u));

}  // namespace
}  // namespace secdlg::testing
