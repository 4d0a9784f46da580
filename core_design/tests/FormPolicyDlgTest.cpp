// The form policy dialog driven as a person drives it: adding, renaming, typing and deleting
// policies, moving components into and out of them, and OK refusing what the store would refuse,
// with the message shown and the dialog left open with its trees as they were.
#include <gtest/gtest.h>

#include "core/DefaultStore.h"
#include "core/FormPolicy.h"
#include "core/SecurityManager.h"
#include "core/testing/StoreRows.h"
#include "core_design/FormPolicyDlg.h"
#include "core_design/FormResources.h"
#include "platform/desktop/Presenter.h"

namespace coredesign {
namespace {

// The policy tree as text: "Name:type[component,...]" per policy; a component node with another
// image than 4 is marked with "?".
std::string PolicyTreeText(const desktop::TTreeView& tree) {
  std::string text;
  for (const auto& policy : tree.GetItems().TopLevel()) {
    text += (text.empty() ? "" : " ") + policy->GetText() + ":" +
            std::to_string(policy->GetImageIndex());
    if (policy->GetSelectedIndex() != policy->GetImageIndex()) {
      text += "?";
    }
    text += "[";
    for (int i = 0; i < policy->GetCount(); ++i) {
      const desktop::TTreeNode& child = *policy->GetItem(i);
      text += (i == 0 ? "" : ",") + child.GetText();
      if (child.GetImageIndex() != kPolicyComponentImage ||
          child.GetSelectedIndex() != kPolicyComponentImage) {
        text += "?";
      }
    }
    text += "]";
  }
  return text;
}

struct TPrefilled {
  std::string Name;
  int Type;
  std::vector<std::string> Components;
};

struct DialogRow {
  const char* Name;
  std::vector<TPrefilled> Policies;
  std::vector<std::string> Script;
  desktop::TModalResult Result;
  std::string Tree;     // the policy tree afterwards
  std::string Message;  // the dialog's message afterwards
};

class FormPolicyDlgFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop::RegisterDesktopClasses(); }
  void SetUp() override {
    rtl::RegisterModule(FModule);
    core::BindMemoryStore(FManager, FOwner);
    core::testing::TStoreRows(FManager).AddPermission("Administer");
    FManager.GetPermissionBindary()->StorePolicy("Audit", "", "OtherForm", 0);
    FManager.GetPermissionBindary()->StorePolicy("Stored", "btSave", "Form1", 1);
  }
  void TearDown() override { rtl::UnregisterModule(FModule); }

  std::unique_ptr<TfrmFormPolicy> NewDialog(const std::vector<TPrefilled>& policies) {
    auto dialog = TfrmFormPolicy::Create();
    dialog->SetStore(FManager.GetPermissionBindary(), "Form1");
    desktop::TTreeNodes& components = dialog->tvComponents->GetItems();
    desktop::TTreeNode* buttons = components.Add(nullptr, "TButton");
    components.AddChild(buttons, "btOpen");
    components.AddChild(buttons, "btSave");
    components.AddChild(components.Add(nullptr, "TEdit"), "edName");
    dialog->tvComponents->FullExpand();
    desktop::TTreeNodes& tree = dialog->tvPolicies->GetItems();
    for (const TPrefilled& prefilled : policies) {
      desktop::TTreeNode* policy = tree.Add(nullptr, prefilled.Name);
      SetNodeImage(*policy, prefilled.Type);
      for (const std::string& name : prefilled.Components) {
        SetNodeImage(*tree.AddChild(policy, name), kPolicyComponentImage);
      }
    }
    dialog->tvPolicies->FullExpand();
    return dialog;
  }

  rtl::TResourceModule FModule{"core_design_tests", {&FormResources()}};
  rtl::TComponent FOwner{nullptr};
  core::TzylSecurityManager FManager{nullptr};
};

class FormPolicyDlgTest : public FormPolicyDlgFixture,
                          public ::testing::WithParamInterface<DialogRow> {};

TEST_P(FormPolicyDlgTest, DoesWhatThePersonAsks) {
  const DialogRow& row = GetParam();
  auto dialog = NewDialog(row.Policies);
  desktop::TScriptedPresenter presenter(row.Script);
  const desktop::TPresenterScope scope(presenter);
  EXPECT_EQ(dialog->ShowModal(), row.Result);
  EXPECT_EQ(PolicyTreeText(*dialog->tvPolicies), row.Tree);
  EXPECT_EQ(dialog->lbMessage->GetCaption(), row.Message);
}

const TPrefilled kStored{"Stored", 1, {"btSave"}};

INSTANTIATE_TEST_SUITE_P(
    Actions, FormPolicyDlgTest,
    ::testing::Values(
        DialogRow{"OkWithAnEmptyTree", {}, {"click btOK"}, desktop::mrOk, "", ""},
        DialogRow{"CancelKeepsTheTree",
                  {kStored},
                  {"click btCancel"},
                  desktop::mrCancel,
                  "Stored:1[btSave]",
                  ""},
        DialogRow{"AddsAPolicyOfTheChosenType",
                  {},
                  {"choose rgPolicyType 2", "type edPolicyName Edit", "click btAddPolicy",
                   "select tvComponents btOpen", "click btAddComp", "select tvComponents edName",
                   "click btAddComp", "click btOK"},
                  desktop::mrOk,
                  "Edit:2[btOpen,edName]",
                  ""},
        DialogRow{"NewPolicyWithoutAChoiceEnablesAndDisables",
                  {},
                  {"type edPolicyName Edit", "click btAddPolicy", "click btOK"},
                  desktop::mrOk,
                  "Edit:0[]",
                  ""},
        DialogRow{"RetypesTheSelectedPolicy",
                  {kStored},
                  {"select tvPolicies btSave", "choose rgPolicyType 3", "click btOK"},
                  desktop::mrOk,
                  "Stored:3[btSave]",
                  ""},
        DialogRow{"RenamesTheSelectedPolicy",
                  {kStored},
                  {"select tvPolicies Stored", "type edPolicyName Saving", "click btRenamePolicy",
                   "click btOK"},
                  desktop::mrOk,
                  "Saving:1[btSave]",
                  ""},
        DialogRow{"DeletesAPolicyWithItsComponents",
                  {kStored, {"Other", 0, {"edName"}}},
                  {"select tvPolicies btSave", "click btDelPolicy", "click btOK"},
                  desktop::mrOk,
                  "Other:0[edName]",
                  ""},
        DialogRow{"RemovesAComponent",
                  {{"Edit", 0, {"btOpen", "edName"}}},
                  {"select tvPolicies btOpen", "click btDelComp", "click btOK"},
                  desktop::mrOk,
                  "Edit:0[edName]",
                  ""},
        DialogRow{"RefusesAnEmptyName",
                  {},
                  {"click btAddPolicy", "click btCancel"},
                  desktop::mrCancel,
                  "",
                  "Type the policy's name first."},
        DialogRow{"RefusesANameTwiceWithoutRegardToCase",
                  {kStored},
                  {"type edPolicyName stored", "click btAddPolicy", "click btCancel"},
                  desktop::mrCancel,
                  "Stored:1[btSave]",
                  "A policy named Stored is already in the list."},
        DialogRow{"RefusesAPlainPermissionsNameWhenAdding",
                  {},
                  {"type edPolicyName Administer", "click btAddPolicy", "click btCancel"},
                  desktop::mrCancel,
                  "",
                  "A permission named Administer already exists."},
        DialogRow{"RefusesAnotherFormsPolicyWhenRenaming",
                  {kStored},
                  {"select tvPolicies Stored", "type edPolicyName Audit", "click btRenamePolicy",
                   "click btCancel"},
                  desktop::mrCancel,
                  "Stored:1[btSave]",
                  "The name Audit is already used by a policy of form OtherForm"},
        DialogRow{"RefusesAComponentTwice",
                  {kStored},
                  {"select tvPolicies Stored", "select tvComponents btSave", "click btAddComp",
                   "click btCancel"},
                  desktop::mrCancel,
                  "Stored:1[btSave]",
                  "btSave is already in the policy Stored."},
        DialogRow{"RefusesAClassAsAComponent",
                  {kStored},
                  {"select tvPolicies Stored", "select tvComponents TButton", "click btAddComp",
                   "click btCancel"},
                  desktop::mrCancel,
                  "Stored:1[btSave]",
                  "Select a component, not a class, to add to the policy."},
        DialogRow{"NeedsAPolicyForAComponent",
                  {kStored},
                  {"select tvComponents btOpen", "click btAddComp", "click btCancel"},
                  desktop::mrCancel,
                  "Stored:1[btSave]",
                  "Select the policy to add the component to."},
        DialogRow{"OkRefusesAPlainPermissionsNameAndStaysOpen",
                  {kStored, {"Administer", 0, {"edName"}}},
                  {"click btOK", "click btCancel"},
                  desktop::mrCancel,
                  "Stored:1[btSave] Administer:0[edName]",
                  "A permission named Administer already exists."},
        DialogRow{"OkAfterTheRefusedPolicyIsDeleted",
                  {kStored, {"Administer", 0, {"edName"}}},
                  {"click btOK", "select tvPolicies Administer", "click btDelPolicy", "click btOK"},
                  desktop::mrOk,
                  "Stored:1[btSave]",
                  ""},
        DialogRow{"OkRefusesATypeOutsideEightBits",
                  {{"Edit", 256, {}}},
                  {"click btOK", "click btCancel"},
                  desktop::mrCancel,
                  "Edit:256[]",
                  "The policy Edit has the type 256; a policy type is a number from 0 to 255"},
        DialogRow{"OkRefusesANameTwice",
                  {{"Edit", 0, {}}, {"EDIT", 1, {}}},
                  {"click btOK", "click btCancel"},
                  desktop::mrCancel,
                  "Edit:0[] EDIT:1[]",
                  "A policy named EDIT is already in the list."},
        DialogRow{"OkRefusesAPolicyWithoutAName",
                  {{"", 0, {}}},
                  {"click btOK", "click btCancel"},
                  desktop::mrCancel,
                  ":0[]",
                  "Type the policy's name first."}),
    [](const ::testing::TestParamInfo<DialogRow>& row) { return std::string(row.param.Name); });

TEST_F(FormPolicyDlgFixture, SelectingAPolicyShowsItsNameAndType) {
  auto dialog = NewDialog({kStored, {"Custom", 2, {"edName"}}});
  desktop::TScriptedPresenter presenter(
      std::vector<std::string>{"select tvPolicies edName", "click btCancel"});
  const desktop::TPresenterScope scope(presenter);
  dialog->ShowModal();
  EXPECT_EQ(dialog->edPolicyName->GetText(), "Custom");
  EXPECT_EQ(dialog->rgPolicyType->GetItemIndex(), 2);
}

}  // namespace
}  // namespace coredesign
