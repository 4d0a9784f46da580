// The security manager's component editor: its verb, the twelve binding checks in their order on
// every path, the six tables open while the dialog is shown and left as they were found on every
// path (a table that fails to open, an error inside the dialog, a table two bindaries share), the
// designer marked modified exactly by the verb's normal end, and a grant made in the dialog.
#include <gtest/gtest.h>

#include <optional>

#include "core/DefaultStore.h"
#include "core/SecurityManager.h"
#include "core/testing/StoreRows.h"
#include "core_design/FormResources.h"
#include "design_time/uIWSecManEditor.h"
#include "design_time/uIWSecuReg.h"
#include "platform/db/MemDataSet.h"
#include "platform/desktop/Presenter.h"
#include "platform/ide/Registry.h"
#include "platform/rtl/ComponentRef.h"

namespace dt {
namespace {

using Lines = std::vector<std::string>;
using States = std::vector<bool>;

// A table whose reading fails, as a missing or unreadable one does.
class TUnreadableTable : public db::TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;

 protected:
  db::detail::RowSetPtr ReadStorage() override {
    throw db::EDatabaseError("The table cannot be read");
  }
};

// Notes what the test wants to know when the dialog takes its first input, then gives the
// script's lines; keeps a guarded reference to the dialog to tell whether it was destroyed.
class TWatchingPresenter : public desktop::TScriptedPresenter {
 public:
  TWatchingPresenter(Lines script, std::function<void()> firstInput)
      : TScriptedPresenter([this, script = std::move(script),
                            next = size_t{0}]() mutable -> std::optional<std::string> {
          if (next == 0) {
            FFirstInput();
          }
          return next < script.size() ? std::optional(script[next++]) : std::nullopt;
        }),
        FFirstInput(std::move(firstInput)) {}

  rtl::TComponent Watcher{nullptr};
  rtl::TComponentRef<desktop::TForm> Shown{&Watcher};
  bool WasShown = false;

 protected:
  void Show(desktop::TForm& form, bool first) override {
    Shown = &form;
    WasShown = true;
    TScriptedPresenter::Show(form, first);
  }

 private:
  std::function<void()> FFirstInput;
};

// An editor whose Edit is replaced, to see what ExecuteVerb does around it.
class TStandInEditor : public TzylSecManEditor {
 public:
  void Edit() override {
    ++Edits;
    if (Raise) {
      throw rtl::Exception("Edit failed");
    }
  }
  int Edits = 0;
  bool Raise = false;
};

class SecManEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop::RegisterDesktopClasses(); }
  SecManEditorTest() {
    FRoot.SetName("Form1");
    FManager->SetName("SecurityManager1");
    core::BindMemoryStore(*FManager, FRoot);
    const ide::TRegistryScope scope(FRegistry);
    Register();
  }
  void SetUp() override { rtl::RegisterModule(FModule); }
  void TearDown() override { rtl::UnregisterModule(FModule); }

  // The editor the designer makes for the manager.
  std::unique_ptr<ide::TComponentEditor> Editor() {
    return FRegistry.CreateComponentEditor(*FManager, FDesigner);
  }

  // Whether each of the six bindaries' data sets is open, in their order.
  States Active() {
    States states;
    for (const auto& [path, bindary] : FManager->Bindaries()) {
      states.push_back(bindary->GetDataSet()->GetActive());
    }
    return states;
  }

  // Runs `path` ("verb" or "double-click") with the dialog taking `script`; returns the error it
  // raised ("" for none) and notes the tables' states while the dialog was shown.
  std::string Run(const std::string& path, const Lines& script) {
    FShownStates.reset();
    FPresenter = std::make_unique<TWatchingPresenter>(script, [this] { FShownStates = Active(); });
    const desktop::TPresenterScope scope(*FPresenter);
    try {
      if (path == "verb") {
        Editor()->ExecuteVerb(0);
      } else {
        Editor()->Edit();
      }
    } catch (const rtl::Exception& e) {
      return e.Message();
    }
    return {};
  }

  // Runs the verb, then the double-click, on `manager`, each of which must raise before the
  // dialog is shown and leave the designer unmarked; returns their messages.
  Lines RefusalsOnBothPaths(core::TzylSecurityManager& manager) {
    Lines messages;
    for (const std::string path : {"verb", "double-click"}) {
      SCOPED_TRACE(path);
      TWatchingPresenter presenter(Lines{"click btClose"}, [] {});
      const desktop::TPresenterScope scope(presenter);
      const auto editor = FRegistry.CreateComponentEditor(manager, FDesigner);
      try {
        path == "verb" ? editor->ExecuteVerb(0) : editor->Edit();
        messages.push_back("no error");
      } catch (const rtl::Exception& e) {
        messages.push_back(e.Message());
      }
      EXPECT_FALSE(presenter.WasShown);
      EXPECT_FALSE(FDesigner.IsModified());
    }
    return messages;
  }

  rtl::TResourceModule FModule{"design_time_tests", {&coredesign::FormResources()}};
  rtl::TComponent FRoot{nullptr};
  core::TzylSecurityManager* FManager = new core::TzylSecurityManager(&FRoot);
  ide::TDesignRegistry FRegistry;
  ide::TDesigner FDesigner{FRoot, FRegistry};
  std::unique_ptr<TWatchingPresenter> FPresenter;
  std::optional<States> FShownStates;
};

TEST_F(SecManEditorTest, HasOneVerb) {
  const auto editor = Editor();
  EXPECT_EQ(editor->ClassName(), "TzylSecManEditor");
  EXPECT_EQ(editor->GetVerbCount(), 1);
  EXPECT_EQ(editor->GetVerb(0), "Edit Permissions...");
}

TEST_F(SecManEditorTest, TheFirstMissingLinkIsSaidOnEveryPathBeforeAnythingIsOpened) {
  const char* const messages[] = {
      "You must specify a DataSource for the SecurityManager's UserBindary.",
      "You must specify a DataSet for the DataSource of the SecurityManager's UserBindary.",
      "You must specify a DataSource for the SecurityManager's UserBindary.UserPermissions.",
      "You must specify a DataSet for the DataSource of the SecurityManager's "
      "UserBindary.UserPermissions.",
      "You must specify a DataSource for the SecurityManager's GroupBindary.",
      "You must specify a DataSet for the DataSource of the SecurityManager's GroupBindary.",
      "You must specify a DataSource for the SecurityManager's GroupBindary.GroupPermissions.",
      "You must specify a DataSet for the DataSource of the SecurityManager's "
      "GroupBindary.GroupPermissions.",
      "You must specify a DataSource for the SecurityManager's "
      "GroupBindary.GroupMembershipBindary.",
      "You must specify a DataSet for the DataSource of the SecurityManager's "
      "GroupBindary.GroupMembershipBindary.",
      "You must specify a DataSource for the SecurityManager's PermissionBindary.",
      "You must specify a DataSet for the DataSource of the SecurityManager's PermissionBindary.",
  };
  for (size_t link = 0; link < std::size(messages); ++link) {
    SCOPED_TRACE("link " + std::to_string(link + 1));
    rtl::TComponent form(nullptr);
    auto* manager = new core::TzylSecurityManager(&form);
    core::BindMemoryStore(*manager, form);
    // Link `link` is missing, and so is every later bindary's data source, so that only the
    // order decides which one is said.
    const auto bindaries = manager->Bindaries();
    const size_t first = link / 2;
    for (size_t i = first; i < bindaries.size(); ++i) {
      if (i == first && link % 2 == 1) {
        bindaries[i].second->GetDataSource()->SetDataSet(nullptr);
      } else {
        bindaries[i].second->SetDataSource(nullptr);
      }
    }
    EXPECT_EQ(RefusalsOnBothPaths(*manager), Lines(2, messages[link]));
    for (size_t i = 0; i < first; ++i) {
      EXPECT_FALSE(bindaries[i].second->GetDataSet()->GetActive()) << bindaries[i].first;
    }
    // Any index checks them too.
    EXPECT_THROW(FRegistry.CreateComponentEditor(*manager, FDesigner)->ExecuteVerb(3),
                 rtl::Exception);
  }
}

TEST_F(SecManEditorTest, OtherVerbIndexesDoNothingOnceBound) {
  TWatchingPresenter presenter(Lines{}, [] {});
  const desktop::TPresenterScope scope(presenter);
  Editor()->ExecuteVerb(1);
  EXPECT_FALSE(presenter.WasShown);
  EXPECT_FALSE(FDesigner.IsModified());
  EXPECT_EQ(Active(), States(6, false));
}

TEST_F(SecManEditorTest, TablesAreOpenWhileShownAndLeftAsFound) {
  struct Row {
    const char* Name;
    const char* Path;
    std::vector<size_t> OpenBefore;  // bindaries whose tables are open before
    Lines Script;
    const char* Error;  // "" for none
    bool Modified;
  };
  const Row rows[] = {
      {"closed, the verb", "verb", {}, {"click btClose"}, "", true},
      {"closed, a double-click", "double-click", {}, {"click btClose"}, "", false},
      {"some open, the verb", "verb", {0, 3}, {"click btClose"}, "", true},
      {"all open, a double-click",
       "double-click",
       {0, 1, 2, 3, 4, 5},
       {"click btClose"},
       "",
       false},
      {"an error inside the dialog, the verb",
       "verb",
       {2},
       {"select tvUsers nobody"},
       "Cannot apply \"select tvUsers nobody\": tvUsers has no node nobody",
       false},
      {"the dialog's input ends, a double-click",
       "double-click",
       {5},
       {},
       "The script ended while the form \"Permissions\" was shown",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    States before(6, false);
    for (size_t i : row.OpenBefore) {
      FManager->Bindaries()[i].second->GetDataSet()->Open();
      before[i] = true;
    }
    FDesigner.ClearModified();
    EXPECT_EQ(Run(row.Path, row.Script), row.Error);
    EXPECT_EQ(FShownStates, States(6, true)) << "all six open while shown";
    EXPECT_EQ(Active(), before);
    EXPECT_EQ(FDesigner.IsModified(), row.Modified);
    EXPECT_TRUE(FPresenter->WasShown);
    EXPECT_EQ(FPresenter->Shown.Get(), nullptr) << "the dialog is destroyed";
    for (const auto& [path, bindary] : FManager->Bindaries()) {
      bindary->GetDataSet()->Close();
    }
  }
}

TEST_F(SecManEditorTest, ATableThatFailsToOpenLeavesTheOthersAsFound) {
  struct Row {
    const char* Name;
    size_t Unreadable;
    std::vector<size_t> OpenBefore;
  };
  const Row rows[] = {
      {"the first", 0, {}},
      {"the groups, after two closed ones", 2, {}},
      {"the groups, one before it open", 2, {1}},
      {"the last, others open", 5, {0, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    rtl::TComponent form(nullptr);
    auto* manager = new core::TzylSecurityManager(&form);
    core::BindMemoryStore(*manager, form);
    const auto bindaries = manager->Bindaries();
    bindaries[row.Unreadable].second->GetDataSource()->SetDataSet(new TUnreadableTable(&form));
    States before(6, false);
    for (size_t i : row.OpenBefore) {
      bindaries[i].second->GetDataSet()->Open();
      before[i] = true;
    }
    EXPECT_EQ(RefusalsOnBothPaths(*manager), Lines(2, "The table cannot be read"));
    States after;
    for (const auto& [name, bindary] : bindaries) {
      after.push_back(bindary->GetDataSet()->GetActive());
    }
    EXPECT_EQ(after, before);
  }
}

TEST_F(SecManEditorTest, ATableTwoBindariesShareIsClosedAgainWhenItWasClosed) {
  // The grants of users read from the users table itself: each user "holds" its full name.
  core::TzylUserBindary& users = *FManager->GetUserBindary();
  users.GetUserPermissions()->SetDataSource(users.GetDataSource());
  users.GetUserPermissions()->SetPermissionField("full_name");
  for (const std::string path : {"verb", "double-click"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Run(path, {"click btClose"}), "");
    EXPECT_EQ(FShownStates, States(6, true));
    EXPECT_EQ(Active(), States(6, false));
  }
  users.GetDataSet()->Open();
  EXPECT_EQ(Run("verb", {"click btClose"}), "");
  EXPECT_EQ(Active(), (States{true, true, false, false, false, false}));
}

TEST_F(SecManEditorTest, TheVerbMarksModifiedOnlyWhenEditReturns) {
  for (const bool raise : {false, true}) {
    SCOPED_TRACE(raise ? "Edit raises" : "Edit returns");
    FDesigner.ClearModified();
    TStandInEditor editor;
    editor.Attach(*FManager, FDesigner);
    editor.Raise = raise;
    if (raise) {
      EXPECT_THROW(editor.ExecuteVerb(0), rtl::Exception);
    } else {
      editor.ExecuteVerb(0);
    }
    EXPECT_EQ(editor.Edits, 1) << "the verb calls the editor's own Edit";
    EXPECT_EQ(FDesigner.IsModified(), !raise);
  }
  TStandInEditor unbound;
  unbound.Attach(*FManager, FDesigner);
  FManager->GetPermissionBindary()->SetDataSource(nullptr);
  FDesigner.ClearModified();
  EXPECT_THROW(unbound.ExecuteVerb(0), rtl::Exception);
  EXPECT_EQ(unbound.Edits, 0) << "checked before Edit";
  EXPECT_FALSE(FDesigner.IsModified());
}

TEST_F(SecManEditorTest, AGrantMadeInTheDialogIsInTheStore) {
  core::testing::TStoreRows rows(*FManager);
  rows.AddUser("alice");
  rows.AddPermission("Reports");
  for (const auto& [path, bindary] : FManager->Bindaries()) {
    bindary->GetDataSet()->Close();
  }
  EXPECT_EQ(Run("verb", {"select tvUsers alice", "select tvPermissions Reports",
                         "click btGrantUser", "click btClose"}),
            "");
  EXPECT_TRUE(FDesigner.IsModified());
  EXPECT_EQ(Active(), States(6, false));
  EXPECT_EQ(FManager->CommittedStore().PermissionsOf("alice"), Lines{"Reports"});
}

}  // namespace
}  // namespace dt
