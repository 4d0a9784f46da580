// The form policy editors on a designed form: the checks and their messages on every path, the
// permission data set left as it was found (also on error), the designer marked modified exactly
// where it should be, the two trees as the dialog gets them, and what OK and Cancel leave in the
// store.
#include <gtest/gtest.h>

#include <functional>

#include "core/DefaultStore.h"
#include "core/SecurityManager.h"
#include "core/testing/StoreRows.h"
#include "core_design/FormPolicyDlg.h"
#include "core_design/FormResources.h"
#include "design_time/uIWFormPolicyDesignerProp.h"
#include "design_time/uIWFormPolicyEditor.h"
#include "design_time/uIWSecuReg.h"
#include "platform/desktop/Presenter.h"
#include "platform/ide/Registry.h"
#include "platform/web/StdControls.h"

namespace dt {
namespace {

// A class of the form's own, derived from a listed one: only exact names get their image.
class TMyButton : public desktop::TButton {
  RTL_CLASS(TMyButton)

 public:
  using TButton::TButton;
};

const rtl::TClassInfo& TMyButton::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TMyButton, desktop::TButton>("TMyButton");
  return info;
}

// Components that publish only one of the qualifying properties, or none.
class TTabOnly : public rtl::TComponent {
  RTL_CLASS(TTabOnly)

 public:
  using TComponent::TComponent;

 private:
  bool FTabVisible = true;
};

const rtl::TClassInfo& TTabOnly::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TTabOnly, rtl::TComponent>("TTabOnly")
                                          .Property("TabVisible", &TTabOnly::FTabVisible);
  return info;
}

class TVisibleAndEnabled : public rtl::TComponent {
  RTL_CLASS(TVisibleAndEnabled)

 public:
  using TComponent::TComponent;

 private:
  bool FVisible = true;
  bool FEnabled = true;
};

const rtl::TClassInfo& TVisibleAndEnabled::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TVisibleAndEnabled, rtl::TComponent>("TVisibleAndEnabled")
          .Property("Visible", &TVisibleAndEnabled::FVisible)
          .Property("Enabled", &TVisibleAndEnabled::FEnabled);
  return info;
}

// Refuses every post of the data set it is bound to, as a store that cannot be written does.
class TRefusingStore : public rtl::TComponent {
  RTL_CLASS(TRefusingStore)

 public:
  using TComponent::TComponent;
  void Refuse(db::TDataSet* /*DataSet*/) { throw rtl::Exception("The store refuses the write"); }
};

const rtl::TClassInfo& TRefusingStore::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TRefusingStore, rtl::TComponent>("TRefusingStore")
          .Method("Refuse", &TRefusingStore::Refuse);
  return info;
}

std::string TreeText(const desktop::TTreeView& tree) {
  std::string text;
  for (const auto& node : tree.GetItems().TopLevel()) {
    text += (text.empty() ? "" : " ") + node->GetText() + ":" +
            std::to_string(node->GetImageIndex()) + "[";
    for (int i = 0; i < node->GetCount(); ++i) {
      const desktop::TTreeNode& child = *node->GetItem(i);
      text.append(i == 0 ? "" : ",").append(child.GetText());
      if (child.GetImageIndex() != -1) {
        text += ':' + std::to_string(child.GetImageIndex());
      }
    }
    text += "]";
  }
  return text;
}

// Records the dialog's trees as they are when it is first shown.
class TDialogPresenter : public desktop::TScriptedPresenter {
 public:
  using TScriptedPresenter::TScriptedPresenter;
  std::vector<std::string> ComponentTrees;
  std::vector<std::string> PolicyTrees;
  std::string Selected;  // the component tree's selected node
  bool AllExpanded = true;

 protected:
  void Show(desktop::TForm& form, bool first) override {
    if (auto* dialog = dynamic_cast<coredesign::TfrmFormPolicy*>(&form); dialog && first) {
      ComponentTrees.push_back(TreeText(*dialog->tvComponents));
      PolicyTrees.push_back(TreeText(*dialog->tvPolicies));
      const desktop::TTreeNode* selected = dialog->tvComponents->GetSelected();
      Selected = selected != nullptr ? selected->GetText() : "";
      for (desktop::TTreeView* tree : {dialog->tvComponents, dialog->tvPolicies}) {
        tree->GetItems().ForEach([&](desktop::TTreeNode& node) {
          AllExpanded = AllExpanded && (!node.HasChildren() || node.GetExpanded());
        });
      }
    }
    TScriptedPresenter::Show(form, first);
  }
};

enum class TPath { Verb, DoubleClick, Inspector };

const char* PathName(TPath path) {
  switch (path) {
    case TPath::Verb:
      return "Verb";
    case TPath::DoubleClick:
      return "DoubleClick";
    case TPath::Inspector:
      return "Inspector";
  }
  return "";
}

class FormPolicyEditorsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop::RegisterDesktopClasses();
    rtl::RegisterClass(TMyButton::StaticClassInfo());
  }
  void SetUp() override {
    rtl::RegisterModule(FModule);
    FRoot.SetName("Form1");
    FManager->SetName("Manager1");
    FPolicy->SetName("FormPolicy1");
    FPolicy->SetSecurityManager(FManager);
    core::BindMemoryStore(*FManager, FStoreOwner);
    core::testing::TStoreRows(*FManager).AddPermission("Administer");
    FRoot.SetDesigning(true);
    const ide::TRegistryScope scope(FRegistry);
    Register();
  }
  void TearDown() override { rtl::UnregisterModule(FModule); }

  template <class T>
  T* Place(const std::string& name) {
    auto* component = new T(&FRoot);
    component->SetName(name);
    return component;
  }

  db::TDataSet& Permissions() { return *FManager->GetPermissionBindary()->GetDataSet(); }

  // The permission table's rows: "name|items|type|form" each, in table order.
  std::vector<std::string> StoredRows() {
    db::TDataSet& table = Permissions();
    const bool wasActive = table.GetActive();
    table.Open();
    std::vector<std::string> rows;
    for (table.First(); !table.GetEof(); table.Next()) {
      rows.push_back(table.FieldByName("name")->GetAsString() + "|" +
                     table.FieldByName("item")->GetAsString() + "|" +
                     table.FieldByName("action")->GetAsString() + "|" +
                     table.FieldByName("form_name")->GetAsString());
    }
    if (!wasActive) {
      table.Close();
    }
    return rows;
  }

  std::unique_ptr<ide::TPropertyEditor> PoliciesEditor(std::vector<rtl::TPersistent*> objects) {
    const rtl::TPropInfo& prop = *FPolicy->ClassInfo().FindProperty("Policies");
    return FRegistry.CreatePropertyEditor(FDesigner, std::move(objects), prop);
  }

  // Runs the form policy's editors the way `path` does; the presenter must be in scope.
  void RunPath(TPath path) {
    switch (path) {
      case TPath::Verb:
        FRegistry.CreateComponentEditor(*FPolicy, FDesigner)->ExecuteVerb(0);
        return;
      case TPath::DoubleClick:
        FRegistry.CreateComponentEditor(*FPolicy, FDesigner)->Edit();
        return;
      case TPath::Inspector:
        PoliciesEditor({FPolicy})->Edit();
        return;
    }
  }

  // Runs `path` with a dialog driven by `script`; returns the error message, or "" when none.
  std::string RunWith(TPath path, std::vector<std::string> script) {
    FPresenter = std::make_unique<TDialogPresenter>(std::move(script));
    const desktop::TPresenterScope scope(*FPresenter);
    try {
      RunPath(path);
    } catch (const rtl::Exception& e) {
      return e.what();
    }
    return "";
  }

  rtl::TResourceModule FModule{"design_time_tests", {&coredesign::FormResources()}};
  ide::TDesignRegistry FRegistry;
  rtl::TComponent FRoot{nullptr};
  rtl::TComponent FStoreOwner{nullptr};
  core::TzylSecurityManager* FManager = new core::TzylSecurityManager(&FRoot);
  core::TzylFormPolicy* FPolicy = new core::TzylFormPolicy(&FRoot);
  ide::TDesigner FDesigner{FRoot, FRegistry};
  std::unique_ptr<TDialogPresenter> FPresenter;
};

constexpr TPath kPaths[] = {TPath::Verb, TPath::DoubleClick, TPath::Inspector};

TEST_F(FormPolicyEditorsTest, EveryPathChecksTheBindingFirstWithItsMessage) {
  core::TzylPermissionBindary& bindary = *FManager->GetPermissionBindary();
  db::TDataSource* source = bindary.GetDataSource();
  db::TDataSet* dataSet = source->GetDataSet();
  dataSet->Close();
  struct Row {
    const char* Name;
    std::function<void()> Break;
    const char* Message;
  };
  const Row rows[] = {
      {"no manager", [&] { FPolicy->SetSecurityManager(nullptr); },
       "You must specify a SecurityManager."},
      {"no data source", [&] { bindary.SetDataSource(nullptr); },
       "You must specify a DataSource for the SecurityManager's PermissionBindary."},
      {"no data set", [&] { source->SetDataSet(nullptr); },
       "You must specify a DataSet for the DataSource of the SecurityManager's "
       "PermissionBindary."},
  };
  for (const Row& row : rows) {
    row.Break();
    for (TPath path : kPaths) {
      SCOPED_TRACE(std::string(row.Name) + " on " + PathName(path));
      EXPECT_EQ(RunWith(path, {"click btOK"}), row.Message);
      EXPECT_TRUE(FPresenter->ShownForms().empty()) << "no dialog before the checks pass";
      EXPECT_FALSE(FDesigner.IsModified());
      EXPECT_FALSE(dataSet->GetActive());
    }
    FPolicy->SetSecurityManager(FManager);
    bindary.SetDataSource(source);
    source->SetDataSet(dataSet);
  }
}

TEST_F(FormPolicyEditorsTest, LeavesThePermissionDataSetAsItFoundIt) {
  struct Row {
    const char* Name;
    std::vector<std::string> Script;
    bool Fails;
  };
  const Row rows[] = {
      {"OK", {"click btOK"}, false},
      {"Cancel", {"click btCancel"}, false},
      {"script ends in the dialog", {}, true},
      {"store refuses the write", {"click btOK"}, true},
  };
  FManager->GetPermissionBindary()->StorePolicy("Edit", "", "Form1", 0);
  auto* refusing = Place<TRefusingStore>("Refusing1");
  for (const Row& row : rows) {
    for (TPath path : kPaths) {
      for (bool wasActive : {false, true}) {
        SCOPED_TRACE(std::string(row.Name) + " on " + PathName(path) +
                     (wasActive ? ", open" : ", closed"));
        wasActive ? Permissions().Open() : Permissions().Close();
        db::TDataSetNotifyEvent refusal;
        if (std::string(row.Name) == "store refuses the write") {
          refusal.Bind(refusing, &TRefusingStore::Refuse);
        }
        Permissions().SetBeforePost(refusal);
        EXPECT_EQ(!RunWith(path, row.Script).empty(), row.Fails);
        EXPECT_EQ(Permissions().GetActive(), wasActive);
      }
    }
  }
}

TEST_F(FormPolicyEditorsTest, MarksTheDesignerModifiedExactlyWhereItShould) {
  struct Row {
    TPath Path;
    std::vector<std::string> Script;
    bool Modified;
  };
  const std::vector<std::string> ok = {"click btOK"};
  const std::vector<std::string> cancel = {"click btCancel"};
  const Row rows[] = {
      {TPath::Verb, ok, true},
      {TPath::Verb, cancel, true},
      {TPath::Verb, {}, false},
      {TPath::DoubleClick, ok, true},
      {TPath::DoubleClick, cancel, false},
      {TPath::DoubleClick, {}, false},
      {TPath::Inspector, ok, true},
      {TPath::Inspector, cancel, false},
      {TPath::Inspector, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(PathName(row.Path)) + " with " +
                 (row.Script.empty() ? "an error" : row.Script[0]));
    FDesigner.ClearModified();
    RunWith(row.Path, row.Script);
    EXPECT_EQ(FDesigner.IsModified(), row.Modified);
  }
}

TEST_F(FormPolicyEditorsTest, OffersOneVerbAndADoubleClickWithoutAHandler) {
  auto editor = FRegistry.CreateComponentEditor(*FPolicy, FDesigner);
  EXPECT_EQ(editor->ClassName(), "TzylFormPolicyEditor");
  EXPECT_EQ(editor->GetVerbCount(), 1);
  EXPECT_EQ(editor->GetVerb(0), "Edit Form Policy...");
  EXPECT_EQ(RunWith(TPath::DoubleClick, {"click btCancel"}), "");
  EXPECT_EQ(FPresenter->ShownForms(), std::vector<std::string>{"Form Policy"});
  EXPECT_TRUE(FPolicy->GetOnCustomPolicy().MethodName().empty());
}

TEST_F(FormPolicyEditorsTest, PropertyShowsItsValueAndIgnoresTyping) {
  auto* second = new core::TzylFormPolicy(&FRoot);
  second->SetName("FormPolicy2");
  auto editor = PoliciesEditor({FPolicy, second});
  EXPECT_EQ(editor->ClassName(), "TzylIWFormPolicyProperty");
  EXPECT_EQ(editor->GetValue(), "(TzylPolicy)");
  EXPECT_TRUE(editor->AllEqual());
  EXPECT_EQ(editor->GetAttributes(), ide::paDialog | ide::paRevertable);
  FPolicy->GetPolicies()->Add()->SetPolicyName("Kept");
  editor->SetValue("Typed");
  EXPECT_EQ(FPolicy->GetPolicies()->GetCount(), 1);
  EXPECT_EQ(editor->GetValue(), "(TzylPolicy)");
  EXPECT_FALSE(FDesigner.IsModified());
}

TEST(FormPolicyClassImage, GoesToExactClassNamesOnly) {
  const std::pair<const char*, int> rows[] = {
      {"TLabel", 1},      {"TDBText", 1},      {"TEdit", 2},     {"TDBEdit", 2},
      {"TButton", 3},     {"TBitBtn", 3},      {"tbutton", 3},   {"TCheckBox", 4},
      {"TDBCheckBox", 4}, {"TRadioButton", 5}, {"TMenuItem", 6}, {"TListBox", 7},
      {"TDBListBox", 7},  {"TMemo", 8},        {"TDBMemo", 8},   {"TMyButton", 9},
      {"TIWButton", 9},   {"TIWEdit", 9},      {"TButton1", 9},  {"", 9},
  };
  for (const auto& [name, image] : rows) {
    EXPECT_EQ(TzylIWFormPolicyProperty::GetClassImage(name), image) << name;
  }
}

TEST_F(FormPolicyEditorsTest, ComponentTreeListsQualifyingComponentsSortedWithTheFirstSelected) {
  Place<desktop::TEdit>("edName");
  Place<desktop::TButton>("btSave");
  Place<TMyButton>("myButton");
  Place<desktop::TButton>("btOpen");
  Place<web::TIWButton>("iwSend");
  Place<TTabOnly>("tabOnly");
  Place<TVisibleAndEnabled>("both");
  Place<rtl::TComponent>("plain");
  Place<desktop::TLabel>("lbTitle");
  EXPECT_EQ(RunWith(TPath::Inspector, {"click btCancel"}), "");
  ASSERT_EQ(FPresenter->ComponentTrees.size(), 1U);
  EXPECT_EQ(FPresenter->ComponentTrees[0],
            "TButton:3[btOpen,btSave] TEdit:2[edName] TIWButton:9[iwSend] TLabel:1[lbTitle] "
            "TMyButton:9[myButton] TTabOnly:9[tabOnly] TVisibleAndEnabled:9[both]");
  EXPECT_EQ(FPresenter->Selected, "TEdit") << "the class created first, not the first sorted";
  EXPECT_TRUE(FPresenter->AllExpanded);
}

TEST_F(FormPolicyEditorsTest, FormWithoutQualifyingComponentsGivesAnEmptyTree) {
  Place<rtl::TComponent>("plain");
  EXPECT_EQ(RunWith(TPath::Inspector, {"click btCancel"}), "");
  EXPECT_EQ(FPresenter->ComponentTrees, std::vector<std::string>{""});
  EXPECT_EQ(FPresenter->Selected, "");
}

TEST_F(FormPolicyEditorsTest, PolicyTreeLeavesOutNamesTheFormNoLongerHas) {
  Place<desktop::TButton>("btSave");
  Place<desktop::TEdit>("edName");
  core::TzylPermissionBindary& permissions = *FManager->GetPermissionBindary();
  permissions.StorePolicy("Edit", "btSave,gone,edName", "Form1", 0);
  permissions.StorePolicy("Gone", "gone,lost", "Form1", 1);
  permissions.StorePolicy("Elsewhere", "btSave", "Form2", 2);
  EXPECT_EQ(RunWith(TPath::Inspector, {"click btOK"}), "");
  EXPECT_EQ(FPresenter->PolicyTrees,
            std::vector<std::string>{"Edit:0[btSave:4,edName:4] Gone:1[]"});
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"Administer|||", "Edit|btSave,edName|0|Form1",
                                                    "Gone||1|Form1", "Elsewhere|btSave|2|Form2"}));
  ASSERT_EQ(FPolicy->GetPolicies()->GetCount(), 2);
  EXPECT_EQ(FPolicy->GetPolicies()->GetItem(0)->GetComponentNames()->Count(), 2);
}

TEST_F(FormPolicyEditorsTest, OkStoresThePolicyTree) {
  Place<desktop::TButton>("btSave");
  Place<desktop::TEdit>("edName");
  EXPECT_EQ(
      RunWith(TPath::Verb, {"type edPolicyName Edit", "choose rgPolicyType 1", "click btAddPolicy",
                            "select tvComponents edName", "click btAddComp",
                            "select tvComponents btSave", "click btAddComp", "click btOK"}),
      "");
  EXPECT_EQ(StoredRows(),
            (std::vector<std::string>{"Administer|||", "Edit|edName,btSave|1|Form1"}));
  ASSERT_EQ(FPolicy->GetPolicies()->GetCount(), 1);
  EXPECT_EQ(FPolicy->GetPolicies()->GetItem(0)->GetPolicyName(), "Edit");
  EXPECT_EQ(FPolicy->GetPolicies()->GetItem(0)->GetPolicyType(), 1);
}

TEST_F(FormPolicyEditorsTest, OkWithAnEmptyTreeClearsTheCollectionAndStoresNothing) {
  FPolicy->GetPolicies()->Add()->SetPolicyName("Unsaved");
  EXPECT_EQ(RunWith(TPath::Inspector, {"click btOK"}), "");
  EXPECT_EQ(FPolicy->GetPolicies()->GetCount(), 0);
  EXPECT_EQ(StoredRows(), std::vector<std::string>{"Administer|||"});
}

TEST_F(FormPolicyEditorsTest, CancelWritesNothing) {
  Place<desktop::TButton>("btSave");
  FManager->GetPermissionBindary()->StorePolicy("Edit", "btSave", "Form1", 0);
  EXPECT_EQ(RunWith(TPath::Verb, {"select tvPolicies Edit", "click btDelPolicy",
                                  "type edPolicyName New", "click btAddPolicy", "click btCancel"}),
            "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"Administer|||", "Edit|btSave|0|Form1"}));
  ASSERT_EQ(FPolicy->GetPolicies()->GetCount(), 1) << "the collection keeps what was loaded";
  EXPECT_EQ(FPolicy->GetPolicies()->GetItem(0)->GetPolicyName(), "Edit");
}

TEST_F(FormPolicyEditorsTest, PolicyDeletedInTheDialogStaysDeletedAfterReopening) {
  core::TzylPermissionBindary& permissions = *FManager->GetPermissionBindary();
  permissions.StorePolicy("Edit", "", "Form1", 0);
  permissions.StorePolicy("View", "", "Form1", 1);
  permissions.StorePolicy("Again", "", "Form1", 3);
  permissions.StorePolicy("Audit", "", "Form2", 0);
  EXPECT_EQ(RunWith(TPath::Inspector,
                    {"select tvPolicies Edit", "click btDelPolicy", "select tvPolicies Again",
                     "click btDelPolicy", "type edPolicyName Again", "choose rgPolicyType 0",
                     "click btAddPolicy", "click btOK"}),
            "");
  EXPECT_EQ(RunWith(TPath::Inspector, {"click btCancel"}), "");
  EXPECT_EQ(FPresenter->PolicyTrees, std::vector<std::string>{"View:1[] Again:0[]"});
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"Administer|||", "View||1|Form1",
                                                    "Again||0|Form1", "Audit||0|Form2"}))
      << "deleted and added again under its name, a policy is stored as it is now";
}

// Renames in the dialog are renames in the store: carol's grant of Old and the group crew's of Two
// follow their policies, and what a deleted policy held goes with it.
struct TRenameCase {
  const char* Name;
  std::vector<std::string> Script;  // before OK
  std::vector<std::string> Rows;
  std::vector<std::string> Grants;  // "holder:permission", users' then groups'
  const char* Reopened;             // the policy tree when the dialog is opened again
};

void PrintTo(const TRenameCase& row, std::ostream* out) {
  *out << row.Name;
}

class RenamesInTheDialog : public FormPolicyEditorsTest,
                           public ::testing::WithParamInterface<TRenameCase> {
 protected:
  // Every grant as "holder:permission", users' then groups', in table order.
  std::vector<std::string> Grants() {
    std::vector<std::string> lines;
    for (const auto& [bindary, holder] :
         {std::pair<core::TzylAccessBindary*, const char*>{
              FManager->GetUserBindary()->GetUserPermissions(), "username"},
          {FManager->GetGroupBindary()->GetGroupPermissions(), "group"}}) {
      db::TDataSet& table = core::testing::TStoreRows::Table(*bindary);
      for (table.First(); !table.GetEof(); table.Next()) {
        lines.push_back(table.FieldByName(holder)->GetAsString() + ":" +
                        table.FieldByName("permission")->GetAsString());
      }
    }
    return lines;
  }
};

std::vector<std::string> Renaming(const char* from, const char* to) {
  return {std::string("select tvPolicies ") + from, std::string("type edPolicyName ") + to,
          "click btRenamePolicy"};
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST_P(RenamesInTheDialog, KeepTheGrantsAndLeaveNoOldName) {
  const TRenameCase& row = GetParam();
  core::TzylPermissionBindary& permissions = *FManager->GetPermissionBindary();
  permissions.StorePolicy("Old", "", "Form1", 2);
  permissions.StorePolicy("Two", "", "Form1", 1);
  core::testing::TStoreRows rows(*FManager);
  rows.AddUser("carol");
  rows.AddGroup("crew");
  rows.AddGrantRow("carol", "Old");
  rows.AddGroupGrantRow("crew", "Two");
  std::vector<std::string> script = row.Script;
  script.push_back("click btOK");
  EXPECT_EQ(RunWith(TPath::Inspector, script), "");
  EXPECT_EQ(StoredRows(), row.Rows);
  EXPECT_EQ(Grants(), row.Grants);
  EXPECT_EQ(RunWith(TPath::Inspector, {"click btCancel"}), "");
  EXPECT_EQ(FPresenter->PolicyTrees, std::vector<std::string>{row.Reopened});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenamesInTheDialog,
    ::testing::Values(TRenameCase{"Rename",
                                  Renaming("Old", "Renamed"),
                                  {"Administer|||", "Renamed||2|Form1", "Two||1|Form1"},
                                  {"carol:Renamed", "crew:Two"},
                                  "Renamed:2[] Two:1[]"},
                      TRenameCase{"Swap",
                                  Joined({Renaming("Old", "Spare"), Renaming("Two", "Old"),
                                          Renaming("Spare", "Two")}),
                                  {"Administer|||", "Two||2|Form1", "Old||1|Form1"},
                                  {"carol:Two", "crew:Old"},
                                  "Two:2[] Old:1[]"},
                      TRenameCase{"RenameThenDelete",
                                  Joined({Renaming("Old", "Gone"),
                                          {"select tvPolicies Gone", "click btDelPolicy"}}),
                                  {"Administer|||", "Two||1|Form1"},
                                  {"crew:Two"},
                                  "Two:1[]"},
                      TRenameCase{"OntoADeletedName",
                                  Joined({{"select tvPolicies Two", "click btDelPolicy"},
                                          Renaming("Old", "Two")}),
                                  {"Administer|||", "Two||2|Form1"},
                                  {"carol:Two"},
                                  "Two:2[]"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(FormPolicyEditorsTest, PlainPermissionsNameIsRefusedWithNothingWritten) {
  FManager->GetPermissionBindary()->StorePolicy("Edit", "", "Form1", 0);
  EXPECT_EQ(RunWith(TPath::Verb,
                    {"type edPolicyName Administer", "click btAddPolicy", "select tvPolicies Edit",
                     "type edPolicyName Administer", "click btRenamePolicy", "click btOK"}),
            "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"Administer|||", "Edit||0|Form1"}));
}

TEST_F(FormPolicyEditorsTest, RefusedWriteLeavesTheStoreAsItWas) {
  FManager->GetPermissionBindary()->StorePolicy("Edit", "", "Form1", 0);
  auto* refusing = Place<TRefusingStore>("Refusing1");
  Permissions().SetBeforePost(db::TDataSetNotifyEvent(refusing, &TRefusingStore::Refuse));
  EXPECT_EQ(RunWith(TPath::Inspector, {"select tvPolicies Edit", "click btDelPolicy",
                                       "type edPolicyName New", "click btAddPolicy", "click btOK"}),
            "The store refuses the write");
  Permissions().SetBeforePost({});
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"Administer|||", "Edit||0|Form1"}))
      << "the deletion waits for the store to take the policies";
  EXPECT_FALSE(FDesigner.IsModified());
}

TEST_F(FormPolicyEditorsTest, SeveralSelectedShowAndSaveTheFirstOnesPolicies) {
  auto* second = new core::TzylFormPolicy(&FRoot);
  second->SetName("FormPolicy2");
  second->SetSecurityManager(FManager);
  FManager->GetPermissionBindary()->StorePolicy("Edit", "", "Form1", 3);
  TDialogPresenter presenter(std::vector<std::string>{"click btOK"});
  const desktop::TPresenterScope scope(presenter);
  PoliciesEditor({FPolicy, second})->Edit();
  EXPECT_EQ(presenter.PolicyTrees, std::vector<std::string>{"Edit:3[]"});
  EXPECT_EQ(FPolicy->GetPolicies()->GetCount(), 1);
  EXPECT_EQ(second->GetPolicies()->GetCount(), 0);
}

}  // namespace
}  // namespace dt
