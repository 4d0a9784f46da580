// The form policy designer page, driven through the web test harness as a person would use it:
// adding policies, typing them, filling them with components, deleting, and OK storing the whole
// list all or none.
#include <algorithm>

#include "form_policy/tests/HostForm.h"
#include "platform/web/KeyedItems.h"

namespace formpolicy::testing {
namespace {

constexpr const char* kForm = "PolicyHostForm";
constexpr const char* kMark = "<span style=\"background-color:blue\">";

// The host's controls under their classes, as the components tree lists them.
const std::vector<std::string> kComponentPaths = {"TIWButton",        "TIWButton/btPolicies",
                                                  "TIWButton/btSave", "TIWEdit",
                                                  "TIWEdit/edName",   "TIWButton/btDelete"};

template <class Store>
class Page : public PolicyTest<Store> {
 protected:
  // Types the name and presses Add Policy.
  void AddPolicy(const std::string& name) {
    this->Browser.Type("edAddPolicy", name);
    this->Browser.Click("btAddPolicy");
  }
  // Clicks the item of that "parent/child" path.
  void ClickItem(const char* tree, const std::string& path) {
    const std::vector<std::string> paths =
        TreePaths(this->Browser.template Control<web::TIWTreeView>(tree));
    const auto found = std::find(paths.begin(), paths.end(), path);
    ASSERT_NE(found, paths.end()) << path;
    this->Browser.ClickTreeItem(tree, static_cast<int>(found - paths.begin()));
  }
  // A policy made on the page: added, clicked, typed and given these components (paths in the
  // components tree), in this order.
  void MakePolicy(const std::string& name, int policyType,
                  const std::vector<std::string>& components) {
    AddPolicy(name);
    ClickItem("tvPolicies", name);
    this->Browser.Choose("rgPolicyType", policyType);
    for (const std::string& component : components) {
      ClickItem("tvComponents", component);
      this->Browser.Click("btAddComp");
    }
  }
  std::vector<std::string> Policies() { return TreePaths(*this->Designer().tvPolicies); }
  bool IsEnabled(const char* id) const { return this->Browser.IsEnabled(id); }
};

using DesignerPage = Page<core::testing::MemoryStore>;

template <class Store>
using Storing = Page<Store>;
TYPED_TEST_SUITE(Storing, core::testing::StoreKinds, core::testing::StoreKindNames);

TEST_F(DesignerPage, OpensWithNothingSelectedAndEveryEditingButtonDisabled) {
  Permissions().StorePolicy("Sales", "btSave", kForm, core::kPolicyShow);
  TIWFormPolicyDesigner& page = OpenDesigner();
  EXPECT_EQ(page.GetTitle(), "Form Policy");
  EXPECT_EQ(page.lbFormPolicy->GetCaption(), "Form Policy");
  EXPECT_EQ(page.lbWarning->GetCaption(), "");
  EXPECT_EQ(page.rgPolicyType->GetItemIndex(), -1);
  EXPECT_EQ(Browser.Html().find(kMark), std::string::npos);
  for (const char* id : {"btAddPolicy", "btDelPolicy", "btAddComp", "btDelComp", "rgPolicyType"}) {
    EXPECT_FALSE(IsEnabled(id)) << id;
  }
  EXPECT_TRUE(IsEnabled("btOK"));
  EXPECT_TRUE(IsEnabled("btCancel"));
  // The radio items show their pictures, as decoration beside their text.
  EXPECT_NE(
      Browser.Html().find("<img src=\"/files/hide.gif\" alt=\"\"> Set policy type as show/hide"),
      std::string::npos);
  EXPECT_EQ(Policies(), (std::vector<std::string>{"Sales", "Sales/btSave"}));
  EXPECT_EQ(TreePaths(*page.tvComponents), kComponentPaths);
}

TEST_F(DesignerPage, KeyUpSwitchesAddPolicyWithoutReloadingThePage) {
  OpenDesigner();
  Browser.Type("edAddPolicy", "S");
  EXPECT_TRUE(IsEnabled("btAddPolicy"));
  EXPECT_NE(Browser.LastResponse().Body.find("\"btAddPolicy\""), std::string::npos);
  EXPECT_EQ(Browser.LastResponse().Body.find("\"reload\":true"), std::string::npos);
  Browser.Type("edAddPolicy", "");
  EXPECT_FALSE(IsEnabled("btAddPolicy"));
}

struct NameRow {
  const char* Name;
  const char* Typed;
  bool Added;
};

class PolicyNames : public DesignerPage, public ::testing::WithParamInterface<NameRow> {};

// With Sales, Änderung and a component btSave present, names compare without regard to the case
// of A to Z only, and only against policies.
TEST_P(PolicyNames, ADuplicateIsWarnedOfAndAddsNothing) {
  Permissions().StorePolicy("Sales", "btSave", kForm, core::kPolicyEnable);
  Permissions().StorePolicy("Änderung", "", kForm, core::kPolicyEnable);
  TIWFormPolicyDesigner& page = OpenDesigner();
  const int before = page.tvPolicies->GetItemCount();
  AddPolicy(GetParam().Typed);
  if (GetParam().Added) {
    EXPECT_EQ(page.lbWarning->GetCaption(), "");
    ASSERT_EQ(page.tvPolicies->GetItemCount(), before + 1);
    const web::TIWTreeViewItem& added = *page.tvPolicies->GetItem(before);
    EXPECT_EQ(std::string(web::KeyOf(added)), GetParam().Typed);
    EXPECT_EQ(added.GetTag(), -1);
    EXPECT_EQ(added.GetImageURL(web::TIWTreeImageState::Childless), "");
    EXPECT_EQ(page.tvPolicies->GetSelectedItem(), &added);
    EXPECT_EQ(added.GetCaption().rfind(kMark, 0), 0u);
  } else {
    EXPECT_EQ(page.lbWarning->GetCaption(), "Policyname already exists.");
    EXPECT_EQ(page.tvPolicies->GetItemCount(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, PolicyNames,
                         ::testing::Values(NameRow{"Same", "Sales", false},
                                           NameRow{"Lower", "sales", false},
                                           NameRow{"Upper", "SALES", false},
                                           NameRow{"Longer", "Sales2", true},
                                           NameRow{"OtherLettersKeepTheirCase", "änderung", true},
                                           NameRow{"LikeAComponent", "btSave", true}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(DesignerPage, TheNextAddEmptiesTheWarning) {
  OpenDesigner();
  AddPolicy("Sales");
  AddPolicy("sales");
  EXPECT_EQ(Designer().lbWarning->GetCaption(), "Policyname already exists.");
  AddPolicy("Sales2");
  EXPECT_EQ(Designer().lbWarning->GetCaption(), "");
  EXPECT_EQ(Policies(), (std::vector<std::string>{"Sales", "Sales2"}));
}

// A policy never takes a plain permission's name (deleting it would take the permission's grants
// along), nor another form's policy's.
TEST_F(DesignerPage, ANameAPermissionOrAnotherFormsPolicyHoldsIsRefused) {
  Rows().AddPermission("Read documents");
  Permissions().StorePolicy("Elsewhere", "", "OtherForm", core::kPolicyEnable);
  OpenDesigner();
  AddPolicy("Read documents");
  EXPECT_EQ(Browser.ErrorMessage(), "A permission named Read documents already exists.");
  AddPolicy("Elsewhere");
  EXPECT_EQ(Browser.ErrorMessage(),
            "The name Elsewhere is already used by a policy of form "
            "OtherForm");
  EXPECT_TRUE(Policies().empty());
}

TEST_F(DesignerPage, ClickingAPolicyChoosesItsTypeAndAComponentItemClearsTheChoice) {
  Permissions().StorePolicy("Typed", "btSave", kForm, core::kPolicyReadOnly);
  Permissions().StorePolicy("Far", "", kForm, 9);  // a type the radio group does not offer
  TIWFormPolicyDesigner& page = OpenDesigner();
  ClickItem("tvPolicies", "Typed");
  EXPECT_TRUE(IsEnabled("rgPolicyType"));
  EXPECT_EQ(page.rgPolicyType->GetItemIndex(), core::kPolicyReadOnly);
  EXPECT_TRUE(IsEnabled("btDelPolicy"));
  EXPECT_FALSE(IsEnabled("btDelComp"));

  ClickItem("tvPolicies", "Typed/btSave");
  EXPECT_FALSE(IsEnabled("rgPolicyType"));
  EXPECT_EQ(page.rgPolicyType->GetItemIndex(), -1);
  EXPECT_FALSE(IsEnabled("btDelPolicy"));
  EXPECT_TRUE(IsEnabled("btDelComp"));
  // The previous item got its plain caption back.
  EXPECT_EQ(page.tvPolicies->GetItem(0)->GetCaption(), "Typed");
  EXPECT_EQ(page.tvPolicies->GetItem(0)->GetFontColor(), web::clBlue);

  ClickItem("tvPolicies", "Far");
  EXPECT_EQ(page.rgPolicyType->GetItemIndex(), -1);
  EXPECT_EQ(page.tvPolicies->GetItem(2)->GetImageURL(web::TIWTreeImageState::Collapsed), "");
}

TEST_F(DesignerPage, ChoosingATypeGivesThePolicyItsPictureAtOnce) {
  TIWFormPolicyDesigner& page = OpenDesigner();
  AddPolicy("Sales");
  // Freshly shown, the radio group waits for a click on the policy.
  EXPECT_FALSE(IsEnabled("rgPolicyType"));
  ClickItem("tvPolicies", "Sales");
  Browser.Choose("rgPolicyType", core::kPolicyShow);
  const web::TIWTreeViewItem& sales = *page.tvPolicies->GetItem(0);
  EXPECT_EQ(sales.GetTag(), core::kPolicyShow);
  for (const auto state : {web::TIWTreeImageState::Collapsed, web::TIWTreeImageState::Expanded,
                           web::TIWTreeImageState::Childless}) {
    EXPECT_EQ(sales.GetImageURL(state), "/files/hide.gif");
  }
  EXPECT_NE(Browser.Html().find("/files/hide.gif"), std::string::npos);
}

TEST_F(DesignerPage, AddComponentNeedsAPolicyAndAComponentAndStaysEnabledAfterwards) {
  OpenDesigner();
  AddPolicy("Sales");
  EXPECT_FALSE(IsEnabled("btAddComp"));
  ClickItem("tvComponents", "TIWButton");  // a class node
  EXPECT_FALSE(IsEnabled("btAddComp"));
  ClickItem("tvComponents", "TIWButton/btSave");
  EXPECT_TRUE(IsEnabled("btAddComp"));
  Browser.Click("btAddComp");
  EXPECT_TRUE(IsEnabled("btAddComp"));
  Browser.Click("btAddComp");  // the same component again: listed twice
  ClickItem("tvComponents", "TIWEdit/edName");
  Browser.Click("btAddComp");
  EXPECT_EQ(Policies(),
            (std::vector<std::string>{"Sales", "Sales/btSave", "Sales/btSave", "Sales/edName"}));
  const web::TIWTreeViewItem& component = *Designer().tvPolicies->GetItem(1);
  EXPECT_EQ(component.GetTag(), -1);
  EXPECT_EQ(component.GetImageURL(web::TIWTreeImageState::Childless), "/files/component.gif");
  // The policy keeps the selection and the mark.
  EXPECT_EQ(Designer().tvPolicies->GetSelectedItem(), Designer().tvPolicies->GetItem(0));
  EXPECT_EQ(Designer().tvPolicies->GetItem(0)->GetCaption(), std::string(kMark) + "Sales</span>");
  EXPECT_EQ(component.GetCaption(), "btSave");
}

TEST_F(DesignerPage, NamesPeopleTypedAreShownEscaped) {
  OpenDesigner();
  AddPolicy("<b>Bold</b> & co");
  EXPECT_NE(Browser.Html().find("&lt;b&gt;Bold&lt;/b&gt; &amp; co"), std::string::npos);
  EXPECT_EQ(Browser.Html().find("<b>Bold</b>"), std::string::npos);
  EXPECT_EQ(Policies(), std::vector<std::string>{"<b>Bold</b> & co"});
}

TYPED_TEST(Storing, OkStoresEveryPolicyWithItsComponentsInTheOrderAdded) {
  this->Rows().AddPermission("Read documents");
  TIWFormPolicyDesigner& page = this->OpenDesigner();
  this->MakePolicy("A", core::kPolicyReadOnly, {"TIWButton/btSave", "TIWEdit/edName"});
  this->MakePolicy("B", core::kPolicyShow, {});
  core::TzylPolicy* policies = page.FZylPolicy;
  this->Browser.Click("btOK");
  EXPECT_EQ(&this->Browser.ActiveForm(), &this->Host());
  EXPECT_EQ(this->StoredRows(),
            (std::vector<std::string>{"Read documents|||", "A|btSave,edName|3|PolicyHostForm",
                                      "B||1|PolicyHostForm"}));
  // The form policy's collection holds what was stored.
  ASSERT_EQ(policies, this->Host().FormPolicy->GetPolicies());
  ASSERT_EQ(policies->GetCount(), 2);
  EXPECT_EQ(policies->GetItem(0)->GetComponentNames()->ToVector(),
            (std::vector<std::string>{"btSave", "edName"}));

  // Opened again, the designer shows them.
  this->OpenDesigner();
  EXPECT_EQ(this->Policies(), (std::vector<std::string>{"A", "A/btSave", "A/edName", "B"}));
}

TYPED_TEST(Storing, OkWithoutPoliciesClearsTheCollectionAndStoresNothing) {
  this->Rows().AddPermission("Read documents");
  this->Host().FormPolicy->GetPolicies()->Add()->SetPolicyName("left over");
  this->OpenDesigner();
  this->Browser.Click("btOK");
  EXPECT_EQ(this->Host().FormPolicy->GetPolicies()->GetCount(), 0);
  EXPECT_EQ(this->StoredRows(), std::vector<std::string>{"Read documents|||"});
}

TYPED_TEST(Storing, OkRefusesWhileAPolicyHasNoTypeAndStoresNothing) {
  this->Permissions().StorePolicy("Kept", "btSave", kForm, core::kPolicyEnable);
  const std::vector<std::string> before = this->StoredRows();
  this->OpenDesigner();
  this->MakePolicy("Typed", core::kPolicyShow, {"TIWButton/btSave"});
  this->AddPolicy("Untyped");
  this->Browser.Click("btOK");
  EXPECT_EQ(this->Browser.ErrorMessage(), "Choose a policy type for the policy Untyped.");
  EXPECT_EQ(&this->Browser.ActiveForm(), &this->Designer());
  EXPECT_EQ(this->StoredRows(), before);
}

// Another session stores what this page's list now collides with: OK stores none of the list,
// names the policy, and the page stays for the person to mend it.
TYPED_TEST(Storing, ARefusedPolicyLeavesTheStoredPoliciesAsTheyWere) {
  this->Permissions().StorePolicy("Kept", "btSave", kForm, core::kPolicyEnable);
  this->OpenDesigner();
  this->ClickItem("tvPolicies", "Kept");
  this->Browser.Choose("rgPolicyType", core::kPolicyShow);
  this->MakePolicy("New", core::kPolicyReadOnly, {"TIWEdit/edName"});
  this->MakePolicy("Late", core::kPolicyEnable, {});
  this->Rows().AddPermission("Late");
  const std::vector<std::string> before = this->StoredRows();
  this->Browser.Click("btOK");
  EXPECT_EQ(this->Browser.ErrorMessage(), "A permission named Late already exists.");
  EXPECT_EQ(&this->Browser.ActiveForm(), &this->Designer());
  EXPECT_EQ(this->StoredRows(), before);
}

TYPED_TEST(Storing, OkLeavesThePermissionTableOpenOrClosedAsItFoundIt) {
  int round = 0;
  for (const bool open : {false, true}) {
    for (const bool refused : {false, true}) {
      const std::string name = "Policy" + std::to_string(++round);
      SCOPED_TRACE(name + (open ? ", open" : ", closed") + (refused ? ", refused" : ""));
      this->OpenDesigner();
      this->MakePolicy(name, core::kPolicyEnable, {});
      if (refused) {
        this->Rows().AddPermission(name);  // taken since it was added on the page
      }
      db::TDataSet& permissions = *this->Permissions().GetDataSet();
      permissions.SetActive(open);
      this->Browser.Click("btOK");
      EXPECT_EQ(this->Browser.ErrorMessage().empty(), !refused);
      EXPECT_EQ(permissions.GetActive(), open);
      if (refused) {
        this->Browser.Click("btCancel");
      }
    }
  }
}

TYPED_TEST(Storing, DeletePolicyDeletesAStoredPolicyAtOnceAndCancelKeepsItDeleted) {
  this->Permissions().StorePolicy("Stored", "btSave", kForm, core::kPolicyEnable);
  this->Permissions().StorePolicy("Elsewhere", "", "OtherForm", core::kPolicyEnable);
  this->OpenDesigner();
  this->AddPolicy("Unsaved");
  for (const char* name : {"Unsaved", "Stored"}) {
    this->ClickItem("tvPolicies", name);
    this->Browser.Click("btDelPolicy");
    // Nothing is selected afterwards.
    EXPECT_EQ(this->Designer().tvPolicies->GetSelectedItem(), nullptr);
    EXPECT_FALSE(this->IsEnabled("btDelPolicy"));
    EXPECT_FALSE(this->IsEnabled("rgPolicyType"));
  }
  EXPECT_EQ(this->Browser.Confirmations().back(),
            "Are you sure you want to delete the selected Policy?");
  EXPECT_TRUE(this->Policies().empty());
  EXPECT_EQ(this->StoredRows(), std::vector<std::string>{"Elsewhere||0|OtherForm"});
  this->Browser.Click("btCancel");
  EXPECT_EQ(this->StoredRows(), std::vector<std::string>{"Elsewhere||0|OtherForm"});
}

TYPED_TEST(Storing, DeleteComponentChangesOnlyTheTreeUntilOk) {
  this->Permissions().StorePolicy("Stored", "btSave,edName", kForm, core::kPolicyEnable);
  this->OpenDesigner();
  this->ClickItem("tvPolicies", "Stored/btSave");
  this->Browser.Click("btDelComp");
  EXPECT_EQ(this->Browser.Confirmations().back(),
            "Are you sure you want to delete the selected Component?");
  EXPECT_EQ(this->Policies(), (std::vector<std::string>{"Stored", "Stored/edName"}));
  EXPECT_EQ(this->Designer().tvPolicies->GetSelectedItem(), nullptr);
  EXPECT_FALSE(this->IsEnabled("btDelComp"));
  this->Browser.Click("btCancel");
  EXPECT_EQ(this->StoredRows(), std::vector<std::string>{"Stored|btSave,edName|0|PolicyHostForm"});

  this->OpenDesigner();
  this->ClickItem("tvPolicies", "Stored/btSave");
  this->Browser.Click("btDelComp");
  this->Browser.Click("btOK");
  EXPECT_EQ(this->StoredRows(), std::vector<std::string>{"Stored|edName|0|PolicyHostForm"});
}

TEST_F(DesignerPage, ADeclinedConfirmationDeletesNothing) {
  Permissions().StorePolicy("Stored", "btSave", kForm, core::kPolicyEnable);
  OpenDesigner();
  Browser.AnswerConfirmations(false);
  ClickItem("tvPolicies", "Stored");
  Browser.Click("btDelPolicy");
  ClickItem("tvPolicies", "Stored/btSave");
  Browser.Click("btDelComp");
  EXPECT_EQ(Policies(), (std::vector<std::string>{"Stored", "Stored/btSave"}));
  EXPECT_EQ(StoredRows(), std::vector<std::string>{"Stored|btSave|0|PolicyHostForm"});
}

}  // namespace
}  // namespace formpolicy::testing
