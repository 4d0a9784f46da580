// The permissions dialog on every kind of store, driven by the scripted presenter: the trees it
// shows, the buttons a selection enables, each action as the store then has it, and refusals
// shown in its message line with the store and the dialog going on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/DefaultStore.h"
#include "core/testing/StoreKinds.h"
#include "core/testing/StoreRows.h"
#include "core_design/FormResources.h"
#include "core_design/PermissionsDlg.h"
#include "platform/desktop/FormText.h"
#include "platform/desktop/Presenter.h"

namespace coredesign {
namespace {

using core::testing::StoreKindNames;
using core::testing::StoreKinds;
using core::testing::TStoreRows;
using Lines = std::vector<std::string>;

// Each node as a line, indented two blanks a level, in tree order.
Lines TreeLines(const desktop::TTreeView& tree) {
  Lines lines;
  tree.GetItems().ForEach([&lines](desktop::TTreeNode& node) {
    lines.push_back(std::string(static_cast<size_t>(2 * node.GetLevel()), ' ') + node.GetText());
  });
  return lines;
}

std::string SelectedPath(const desktop::TTreeView& tree) {
  std::string path;
  for (const desktop::TTreeNode* node = tree.GetSelected(); node != nullptr;
       node = node->GetParent()) {
    path = node->GetText() + (path.empty() ? "" : "/" + path);
  }
  return path;
}

// A manager on a store of the kind, with three users, two groups and three permissions, stored
// out of order (the trees sort them), and a dialog to show on it.
template <class Store>
struct TDialogOnStore {
  TDialogOnStore() {
    FStore.Bind(*Manager, *FOwner);
    TStoreRows rows(*Manager);
    for (const char* user : {"carol", "alice", "bob"}) {
      rows.AddUser(user);
    }
    rows.AddGroup("Readers");
    rows.AddGroup("Editors");
    for (const char* permission : {"Publish", "Edit", "Admin"}) {
      rows.AddPermission(permission);
    }
    rows.AddGrantRow("alice", "Edit");
    rows.AddGroupGrantRow("Editors", "Publish");
    rows.AddMemberRow("bob", "Editors");
  }

  // Shows the dialog on the manager with `script`, then closes it; the dialog stays for a look.
  void Show(Lines script) {
    script.push_back("click btClose");
    desktop::TScriptedPresenter presenter(std::move(script));
    Show(presenter);
  }
  void Show(desktop::TScriptedPresenter& presenter) {
    const desktop::TPresenterScope scope(presenter);
    Dialog->SetSecurityManager(Manager);
    EXPECT_EQ(Dialog->ShowModal(), desktop::mrOk);
  }

  // Shows the dialog with `script` and returns the message line after each input but the
  // closing one. The line "elsewhere" is no input: it runs `elsewhere`, another program
  // changing the store while the dialog is shown.
  Lines MessagesOf(Lines script, const std::function<void()>& elsewhere = {}) {
    script.push_back("click btClose");
    Lines messages;
    size_t next = 0;
    desktop::TScriptedPresenter presenter([&]() -> std::optional<std::string> {
      if (next > 0) {
        messages.push_back(Dialog->lbMessage->GetCaption());
      }
      while (next < script.size() && script[next] == "elsewhere") {
        elsewhere();
        ++next;
      }
      return next < script.size() ? std::optional(script[next++]) : std::nullopt;
    });
    Show(presenter);
    return messages;
  }

  // What the store as committed gives `user`: own grants and the groups'.
  Lines PermissionsOf(const std::string& user) const {
    Lines permissions = Manager->CommittedStore().PermissionsOf(user);
    std::sort(permissions.begin(), permissions.end());
    return permissions;
  }

  Store FStore;  // declared first: its files outlive the data sets that use them
  std::unique_ptr<rtl::TComponent> FOwner = std::make_unique<rtl::TComponent>(nullptr);
  core::TzylSecurityManager* Manager = new core::TzylSecurityManager(FOwner.get());
  std::unique_ptr<TfrmPermissionsDlg> Dialog = TfrmPermissionsDlg::Create();
};

template <class Store>
class PermissionsDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop::RegisterDesktopClasses(); }
  void SetUp() override {
    rtl::RegisterModule(FModule);
    if (!Store::Available()) {
      GTEST_SKIP() << Store::Name << " is not available here";
    }
  }
  void TearDown() override { rtl::UnregisterModule(FModule); }

  using TOnStore = TDialogOnStore<Store>;
  rtl::TResourceModule FModule{"core_design_tests", {&FormResources()}};
};

TYPED_TEST_SUITE(PermissionsDlgTest, StoreKinds, StoreKindNames);

TYPED_TEST(PermissionsDlgTest, ShowsUsersGroupsAndPermissionsSorted) {
  typename TestFixture::TOnStore store;
  store.Show({});
  const TfrmPermissionsDlg& dialog = *store.Dialog;
  EXPECT_EQ(TreeLines(*dialog.tvUsers), (Lines{"alice", "  Edit", "bob", "carol"}));
  EXPECT_EQ(TreeLines(*dialog.tvGroups),
            (Lines{"Editors", "  Members", "    bob", "  Permissions", "    Publish", "Readers",
                   "  Members", "  Permissions"}));
  EXPECT_EQ(TreeLines(*dialog.tvPermissions), (Lines{"Admin", "Edit", "Publish"}));
  EXPECT_TRUE(dialog.tvGroups->GetItems().GetItem(2)->IsVisible()) << "shown expanded";
  EXPECT_EQ(dialog.lbMessage->GetCaption(), "");
}

TYPED_TEST(PermissionsDlgTest, EachActionReachesTheStore) {
  struct Row {
    const char* Name;
    Lines Script;
    const char* Message;
    const char* Tree;       // the tree the action changed
    const char* Selection;  // and what it selects afterwards
    const char* User;
    Lines Permissions;  // what the store then gives the user
  };
  const Row rows[] = {
      {"grant to a user",
       {"select tvUsers carol", "select tvPermissions Edit", "click btGrantUser"},
       "Granted Edit to the user carol.",
       "tvUsers",
       "carol/Edit",
       "carol",
       {"Edit"}},
      {"revoke from a user",
       {"select tvUsers Edit", "click btRevokeUser"},
       "Revoked Edit from the user alice.",
       "tvUsers",
       "alice",
       "alice",
       {}},
      {"grant to a group",
       {"select tvGroups Readers", "select tvGroups Editors", "select tvPermissions Edit",
        "click btGrantGroup"},
       "Granted Edit to the group Editors.",
       "tvGroups",
       "Editors/Permissions/Edit",
       "bob",
       {"Edit", "Publish"}},
      {"revoke from a group",
       {"select tvGroups Publish", "click btRevokeGroup"},
       "Revoked Publish from the group Editors.",
       "tvGroups",
       "Editors/Permissions",
       "bob",
       {}},
      {"add a member",
       {"select tvUsers carol", "select tvGroups Editors", "click btAddMember"},
       "The user carol is now a member of the group Editors.",
       "tvGroups",
       "Editors/Members/carol",
       "carol",
       {"Publish"}},
      {"remove a member",
       {"select tvGroups bob", "click btRemoveMember"},
       "The user bob is no longer a member of the group Editors.",
       "tvGroups",
       "Editors/Members",
       "bob",
       {}},
      {"a grant held already",
       {"select tvUsers alice", "select tvPermissions Edit", "click btGrantUser"},
       "The user alice already holds the permission Edit.",
       "tvUsers",
       "alice/Edit",
       "alice",
       {"Edit"}},
      {"a member already",
       {"select tvUsers bob", "select tvGroups Editors", "click btAddMember"},
       "The user bob is already a member of the group Editors.",
       "tvGroups",
       "Editors/Members/bob",
       "bob",
       {"Publish"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    typename TestFixture::TOnStore store;
    store.Show(row.Script);
    EXPECT_EQ(store.Dialog->lbMessage->GetCaption(), row.Message);
    EXPECT_EQ(SelectedPath(store.Dialog->template Control<desktop::TTreeView>(row.Tree)),
              row.Selection);
    EXPECT_EQ(store.PermissionsOf(row.User), row.Permissions);
  }
}

TYPED_TEST(PermissionsDlgTest, ButtonsNeedTheirSelection) {
  struct Row {
    const char* Name;
    Lines Selections;
    Lines Enabled;
  };
  const Row rows[] = {
      {"nothing", {}, {}},
      {"a permission alone", {"select tvPermissions Edit"}, {}},
      {"a user and a permission",
       {"select tvUsers carol", "select tvPermissions Edit"},
       {"btGrantUser"}},
      {"a user's grant", {"select tvUsers Edit"}, {"btRevokeUser"}},
      {"a grant, a group's folder and a permission",
       {"select tvUsers Edit", "select tvGroups Permissions", "select tvPermissions Admin"},
       {"btGrantUser", "btRevokeUser", "btGrantGroup", "btAddMember"}},
      {"a group's grant", {"select tvGroups Publish"}, {"btRevokeGroup"}},
      {"a member", {"select tvGroups bob"}, {"btRemoveMember"}},
      {"a user and a group", {"select tvUsers alice", "select tvGroups Readers"}, {"btAddMember"}},
  };
  const Lines buttons = {"btGrantUser",   "btRevokeUser", "btGrantGroup",
                         "btRevokeGroup", "btAddMember",  "btRemoveMember"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    typename TestFixture::TOnStore store;
    store.Show(row.Selections);
    Lines enabled;
    for (const std::string& name : buttons) {
      if (store.Dialog->template Control<desktop::TButton>(name).GetEnabled()) {
        enabled.push_back(name);
      }
    }
    EXPECT_EQ(enabled, row.Enabled);
  }
  typename TestFixture::TOnStore store;
  desktop::TScriptedPresenter presenter(Lines{"select tvUsers alice", "click btRevokeUser"});
  const desktop::TPresenterScope scope(presenter);
  store.Dialog->SetSecurityManager(store.Manager);
  EXPECT_THROW(store.Dialog->ShowModal(), rtl::Exception) << "a person cannot press it";
}

TYPED_TEST(PermissionsDlgTest, TheLastAdministratorsGrantIsKeptAndTheDialogGoesOn) {
  typename TestFixture::TOnStore store;
  store.Manager->SetAdministrationPermission("Admin");
  TStoreRows(*store.Manager).AddGrantRow("alice", "Admin");
  const std::string refusal =
      "At least one enabled user must keep the permission Admin, directly or through a group.";
  const Lines messages =
      store.MessagesOf({"select tvUsers Admin", "click btRevokeUser",
                        // Once bob holds it too, alice's grant may go.
                        "select tvUsers bob", "select tvPermissions Admin", "click btGrantUser",
                        "select tvUsers Admin", "click btRevokeUser"});
  EXPECT_EQ(messages[1], refusal);
  EXPECT_EQ(messages[4], "Granted Admin to the user bob.");
  EXPECT_EQ(messages[6], "Revoked Admin from the user alice.");
  EXPECT_EQ(store.PermissionsOf("alice"), (Lines{"Edit"}));
  EXPECT_EQ(store.PermissionsOf("bob"), (Lines{"Admin", "Publish"}));
}

TYPED_TEST(PermissionsDlgTest, RefusedMessagesAreDrawnWhole) {
  typename TestFixture::TOnStore store;
  store.Manager->SetAdministrationPermission("Publish");
  desktop::TScriptedPresenter presenter(
      Lines{"select tvGroups Publish", "click btRevokeGroup", "click btClose"});
  store.Show(presenter);
  const std::vector<std::string> lines = desktop::DrawForm(*store.Dialog, nullptr);
  std::string shown;
  for (const std::string& line : lines) {
    shown += line + "\n";
  }
  EXPECT_NE(shown.find("| At least one enabled user must keep the permission Publish,"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("| directly or through a group."), std::string::npos) << shown;
  EXPECT_EQ(store.PermissionsOf("bob"), (Lines{"Publish"}));
}

TYPED_TEST(PermissionsDlgTest, WhatAnotherProgramRemovedIsSaidAndShown) {
  struct Row {
    const char* Name;
    Lines Script;  // "elsewhere" removes the row while the dialog is shown
    const char* Table;
    const char* Removed;  // the row's key
    const char* Message;
    const char* Gone;  // the tree line that shows it no more
  };
  const Row rows[] = {
      {"a permission",
       {"select tvUsers carol", "select tvPermissions Edit", "elsewhere", "click btGrantUser"},
       "permissions",
       "Edit",
       "The permission Edit no longer exists.",
       "Edit"},
      {"a user",
       {"select tvUsers carol", "select tvPermissions Edit", "elsewhere", "click btGrantUser"},
       "users",
       "carol",
       "The user carol no longer exists.",
       "carol"},
      {"a group",
       {"select tvUsers carol", "select tvGroups Readers", "elsewhere", "click btAddMember"},
       "groups",
       "Readers",
       "The group Readers no longer exists.",
       "Readers"},
      {"a grant",
       {"select tvUsers Edit", "elsewhere", "click btRevokeUser"},
       "user_grants",
       "alice",
       "The user alice does not hold the permission Edit.",
       "  Edit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    typename TestFixture::TOnStore store;
    const std::string table = row.Table;
    const std::string removed = row.Removed;
    const Lines messages = store.MessagesOf(row.Script, [&] {
      for (const auto& [path, bindary] : store.Manager->Bindaries()) {
        if (core::DefaultTableNames(*store.Manager).at(bindary) == table) {
          ASSERT_TRUE(bindary->LocateKey(removed));
          bindary->OpenDataSet().Delete();
        }
      }
    });
    EXPECT_EQ(messages.back(), row.Message);
    for (const desktop::TTreeView* tree :
         {store.Dialog->tvUsers, store.Dialog->tvGroups, store.Dialog->tvPermissions}) {
      const Lines lines = TreeLines(*tree);
      EXPECT_EQ(std::find(lines.begin(), lines.end(), row.Gone), lines.end())
          << tree->GetName() << " shows the store as it now is";
    }
  }
}

TYPED_TEST(PermissionsDlgTest, RefusesToShowWithoutAManager) {
  typename TestFixture::TOnStore store;
  desktop::TScriptedPresenter presenter(Lines{"click btClose"});
  const desktop::TPresenterScope scope(presenter);
  try {
    store.Dialog->ShowModal();
    ADD_FAILURE() << "shown";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "You must specify a Security Controller");
  }
  EXPECT_TRUE(presenter.ShownForms().empty());
}

}  // namespace
}  // namespace coredesign
