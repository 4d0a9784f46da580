// The form policy dialog component: its pictures, which components it offers and how it lists
// them, the stored policies it shows, what Execute refuses before any form is created, its
// ignore list, and a page whose form policy or manager is destroyed under it.
#include <map>
#include <utility>

#include "form_policy/tests/HostForm.h"
#include "package/PackageResources.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/KeyedItems.h"

namespace formpolicy::testing {
namespace {

constexpr const char* kForm = "PolicyHostForm";

// A component whose only switch is ReadOnly.
class TReadOnlyBox : public rtl::TComponent {
  RTL_CLASS(TReadOnlyBox)

 public:
  using rtl::TComponent::TComponent;
  bool FReadOnly = false;
};

const rtl::TClassInfo& TReadOnlyBox::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TReadOnlyBox, rtl::TComponent>("TReadOnlyBox")
          .Property("ReadOnly", &TReadOnlyBox::FReadOnly)
          .Default(false);
  return info;
}

// Counts the offers of each component and lets through only the names it is given.
struct TFilter : rtl::TObject {
  std::vector<std::string> Allowed;
  std::map<std::string, int> Offers;
  rtl::TObject* LastSender = nullptr;
  void Filter(rtl::TObject* Sender, rtl::TComponent* AComponent, bool& Allow) {
    LastSender = Sender;
    ++Offers[AComponent->GetName()];
    Allow = std::find(Allowed.begin(), Allowed.end(), AComponent->GetName()) != Allowed.end();
  }
};

class Dialog : public PolicyTest<core::testing::MemoryStore> {
 protected:
  template <class T>
  T* AddComponent(const std::string& name) {
    auto* component = new T(&Host());
    component->SetName(name);
    return component;
  }
  void Filter(std::vector<std::string> allowed) {
    FFilter.Allowed = std::move(allowed);
    Host().Dialog->SetOnFilterComponent(TzylFilterComponentEvent(&FFilter, &TFilter::Filter));
  }
  std::vector<std::string> ItemNames(const web::TIWTreeView& tree) {
    std::vector<std::string> names;
    for (int i = 0; i < tree.GetItemCount(); ++i) {
      names.push_back(tree.GetItem(i)->GetName());
    }
    return names;
  }

  TFilter FFilter;
};

TEST_F(Dialog, ServesTheEightPicturesItRegisters) {
  const std::pair<const char*, const char*> pictures[] = {
      {"/files/user.gif", "IW_GFX_USER"},         {"/files/disable.gif", "IW_GFX_DISABLE"},
      {"/files/hide.gif", "IW_GFX_HIDE"},         {"/files/custom.gif", "IW_GFX_CUSTOM"},
      {"/files/readonly.gif", "IW_GFX_READONLY"}, {"/files/component.gif", "IW_GFX_COMPONENT"},
      {"/files/comptype.gif", "IW_GFX_COMPTYPE"}, {"/files/policy.gif", "IW_GFX_POLICY"}};
  for (const auto& [url, resource] : pictures) {
    const web::Response response = Application.Handle(web::MakeRequest("GET", url));
    EXPECT_EQ(response.Status, 200) << url;
    EXPECT_TRUE(response.Body == pkg::ImageResources().Find(resource)->Text()) << url;
  }
}

// Candidates A of class X, B of class Y and C of class X list as X, A, Y, B, C.
TEST_F(Dialog, ListsCandidatesUnderTheirClassesInTheFormsOrder) {
  AddComponent<web::TIWButton>("A");
  AddComponent<web::TIWEdit>("B");
  AddComponent<web::TIWButton>("C");
  Filter({"A", "B", "C"});
  TIWFormPolicyDesigner& page = OpenDesigner();
  const web::TIWTreeView& tree = *page.tvComponents;
  EXPECT_EQ(TreePaths(tree), (std::vector<std::string>{"TIWButton", "TIWButton/A", "TIWEdit",
                                                       "TIWEdit/B", "TIWButton/C"}));
  EXPECT_EQ(ItemNames(tree), (std::vector<std::string>{"li0", "li1", "li2", "li3", "li4"}));
  EXPECT_EQ(tree.GetItem(4)->GetParent(), tree.GetItem(0));
  EXPECT_EQ(tree.GetItem(0)->GetImageURL(web::TIWTreeImageState::Expanded), "/files/comptype.gif");
  EXPECT_EQ(tree.GetItem(1)->GetImageURL(web::TIWTreeImageState::Childless),
            "/files/component.gif");
  EXPECT_EQ(tree.GetItem(1)->GetImageURL(web::TIWTreeImageState::Expanded), "");
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST_F(Dialog, OffersEachCandidateOnceAndOnlyCandidates) {
  AddComponent<TReadOnlyBox>("boxNotes");   // ReadOnly alone makes a candidate
  AddComponent<rtl::TComponent>("plain");   // no switch: never offered
  AddComponent<web::TIWButton>("");         // no name: offered, never listed
  AddComponent<web::TIWButton>("TIWEdit");  // a component named like a class
  AddComponent<web::TIWEdit>("edLater");    // goes under the class node only
  Host().Dialog->GetIgnoreList()->Add()->SetComponent(Host().btDelete);
  Filter({"boxNotes", "btSave", "", "TIWEdit", "edName", "edLater"});
  TIWFormPolicyDesigner& page = OpenDesigner();
  EXPECT_EQ(FFilter.LastSender, Host().Dialog);
  // TIWButton publishes Enabled and Visible: offered once all the same.
  EXPECT_EQ(FFilter.Offers, (std::map<std::string, int>{{"btPolicies", 1},
                                                        {"btSave", 1},
                                                        {"edName", 1},
                                                        {"boxNotes", 1},
                                                        {"", 1},
                                                        {"TIWEdit", 1},
                                                        {"edLater", 1}}));
  EXPECT_EQ(TreePaths(*page.tvComponents),
            (std::vector<std::string>{"TIWButton", "TIWButton/btSave", "TIWEdit", "TIWEdit/edName",
                                      "TReadOnlyBox", "TReadOnlyBox/boxNotes", "TIWButton/TIWEdit",
                                      "TIWEdit/edLater"}));
}

TEST_F(Dialog, AFormWithoutCandidatesGivesAnEmptyTreeAndNoOffers) {
  for (rtl::TComponent* control :
       {static_cast<rtl::TComponent*>(Host().btPolicies),
        static_cast<rtl::TComponent*>(Host().btSave), static_cast<rtl::TComponent*>(Host().edName),
        static_cast<rtl::TComponent*>(Host().btDelete)}) {
    Host().Dialog->GetIgnoreList()->Add()->SetComponent(control);
  }
  Filter({});
  TIWFormPolicyDesigner& page = OpenDesigner();
  EXPECT_TRUE(FFilter.Offers.empty());
  EXPECT_EQ(page.tvComponents->GetItemCount(), 0);
  EXPECT_EQ(page.tvPolicies->GetItemCount(), 0);  // nothing stored for the form
}

TEST_F(Dialog, ShowsTheStoredPoliciesWithTheirTypesPicturesAndComponents) {
  Permissions().StorePolicy("Enable", "btSave,gone", kForm, core::kPolicyEnable);
  Permissions().StorePolicy("Show", "", kForm, core::kPolicyShow);
  Permissions().StorePolicy("Custom", "edName", kForm, core::kPolicyCustom);
  Permissions().StorePolicy("ReadOnly", "", kForm, core::kPolicyReadOnly);
  Permissions().StorePolicy("Later", "", kForm, 200);
  Permissions().StorePolicy("Elsewhere", "", "OtherForm", core::kPolicyShow);
  TIWFormPolicyDesigner& page = OpenDesigner();
  const web::TIWTreeView& tree = *page.tvPolicies;
  EXPECT_EQ(TreePaths(tree),
            (std::vector<std::string>{"Enable", "Enable/btSave", "Enable/gone", "Show", "Custom",
                                      "Custom/edName", "ReadOnly", "Later"}));
  const std::pair<int, const char*> policies[] = {{0, "/files/disable.gif"},
                                                  {3, "/files/hide.gif"},
                                                  {4, "/files/custom.gif"},
                                                  {6, "/files/readonly.gif"},
                                                  {7, ""}};
  for (const auto& [index, image] : policies) {
    const web::TIWTreeViewItem& item = *tree.GetItem(index);
    SCOPED_TRACE(std::string(web::KeyOf(item)));
    for (const auto state : {web::TIWTreeImageState::Collapsed, web::TIWTreeImageState::Expanded,
                             web::TIWTreeImageState::Childless}) {
      EXPECT_EQ(item.GetImageURL(state), image);
    }
    EXPECT_EQ(item.GetName(), "");
  }
  EXPECT_EQ(tree.GetItem(7)->GetTag(), 200);
  EXPECT_EQ(tree.GetItem(3)->GetTag(), core::kPolicyShow);
  EXPECT_EQ(tree.GetItem(1)->GetTag(), -1);
  EXPECT_EQ(tree.GetItem(1)->GetImageURL(web::TIWTreeImageState::Childless),
            "/files/component.gif");
  EXPECT_EQ(page.GetFormName(), kForm);
  EXPECT_EQ(page.ParentFormName, kForm);
  EXPECT_EQ(page.GetFormPolicy(), Host().FormPolicy);
  EXPECT_EQ(page.FZylPolicy.Get(), Host().FormPolicy->GetPolicies());
}

struct MisconfigurationRow {
  const char* Name;
  // Breaks the host's set-up; a form policy it makes without an owner goes into `loose`.
  std::function<void(TPolicyHostForm&, std::unique_ptr<core::TzylFormPolicy>& loose)> Break;
  const char* Message;
};

class Misconfigured : public Dialog, public ::testing::WithParamInterface<MisconfigurationRow> {};

TEST_P(Misconfigured, ExecuteRefusesBeforeAnyFormIsCreated) {
  std::unique_ptr<core::TzylFormPolicy> loose;
  GetParam().Break(Host(), loose);
  Browser.Click("btPolicies");
  EXPECT_EQ(Browser.ErrorMessage(), GetParam().Message);
  EXPECT_EQ(&Browser.ActiveForm(), &Host());
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Execute, Misconfigured,
    ::testing::Values(
        MisconfigurationRow{"NoFormPolicy",
                            [](TPolicyHostForm& host, std::unique_ptr<core::TzylFormPolicy>&) {
                              host.Dialog->SetFormPolicy(nullptr);
                            },
                            "You must specify a Form Policy"},
        MisconfigurationRow{"FormPolicyDestroyed",
                            [](TPolicyHostForm& host, std::unique_ptr<core::TzylFormPolicy>&) {
                              delete std::exchange(host.FormPolicy, nullptr);
                            },
                            "You must specify a Form Policy"},
        MisconfigurationRow{
            "FormPolicyOnNoForm",
            [](TPolicyHostForm& host, std::unique_ptr<core::TzylFormPolicy>& loose) {
              loose = std::make_unique<core::TzylFormPolicy>(nullptr);
              loose->SetSecurityManager(host.Manager);
              host.Dialog->SetFormPolicy(loose.get());
            },
            "The Form Policy must be placed on a form"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Dialog, ExecuteOnAComponentWithoutOwnerRefusesBeforeAnyFormIsCreated) {
  TzylIWFormPolicyDlg lone(nullptr);
  lone.SetFormPolicy(Host().FormPolicy);
  try {
    lone.Execute();
    ADD_FAILURE() << "Execute went on without an owner";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "The Form Policy dialog must be placed on a form");
  }
}

// An owner that is not a web form, or a form policy without a manager, ends the filling: the
// designer is shown with what it holds, and the error follows.
TEST_F(Dialog, AFailureWhileFillingStillShowsTheDesigner) {
  auto* holder = new rtl::TComponent(&Host());
  auto* inner = new TzylIWFormPolicyDlg(holder);
  inner->SetFormPolicy(Host().FormPolicy);
  std::swap(Host().Dialog, inner);
  Browser.Click("btPolicies");
  EXPECT_EQ(Browser.ErrorMessage(), "Invalid class typecast");
  EXPECT_EQ(Designer().tvComponents->GetItemCount(), 0);
  Browser.Click("btCancel");

  std::swap(Host().Dialog, inner);
  Host().FormPolicy->SetSecurityManager(nullptr);
  Browser.Click("btPolicies");
  EXPECT_EQ(Browser.ErrorMessage(), "You must specify a Security Controller");
  EXPECT_EQ(TreePaths(*Designer().tvComponents).size(), 6u);  // listed before the policies
  EXPECT_EQ(Designer().tvPolicies->GetItemCount(), 0);
}

// The form policy may sit on another form than the dialog: the designer lists the dialog's form,
// loads and deletes under the form policy's form, and stores under the dialog's.
TEST_F(Dialog, AFormPolicyOfAnotherFormKeepsItsNamesApart) {
  rtl::TComponent other(nullptr);
  other.SetName("OtherForm");
  auto* otherPolicy = new core::TzylFormPolicy(&other);
  otherPolicy->SetSecurityManager(Host().Manager);
  Host().Dialog->SetFormPolicy(otherPolicy);
  Permissions().StorePolicy("Theirs", "x", "OtherForm", core::kPolicyEnable);
  Permissions().StorePolicy("Gone", "", "OtherForm", core::kPolicyEnable);
  TIWFormPolicyDesigner& page = OpenDesigner();
  EXPECT_EQ(page.GetFormName(), "OtherForm");
  EXPECT_EQ(page.ParentFormName, kForm);
  EXPECT_EQ(TreePaths(*page.tvPolicies), (std::vector<std::string>{"Theirs", "Theirs/x", "Gone"}));
  EXPECT_EQ(TreePaths(*page.tvComponents).size(), 6u);
  Browser.ClickTreeItem("tvPolicies", 2);
  Browser.Click("btDelPolicy");
  EXPECT_EQ(StoredRows(), std::vector<std::string>{"Theirs|x|0|OtherForm"});
  Browser.Click("btCancel");
}

// --- The ignore list

TEST_F(Dialog, IgnoreListItemsNameTheirComponentOrTheirPlace) {
  TControlCollection& list = *Host().Dialog->GetIgnoreList();
  EXPECT_EQ(list.GetOwner(), Host().Dialog);  // how the designer host names the list
  EXPECT_FALSE(list.IsIgnored(Host().btSave));
  TControlItem* first = list.Add();
  TControlItem* second = list.Add();
  EXPECT_EQ(first->GetDisplayName(), "Item 0");
  EXPECT_EQ(second->GetDisplayName(), "Item 1");
  second->SetComponent(Host().btSave);
  EXPECT_EQ(second->GetDisplayName(), "btSave");
  EXPECT_EQ(list.Insert(0)->GetDisplayName(), "Item 0");
  EXPECT_EQ(first->GetDisplayName(), "Item 1");

  list.SetItem(0, second);  // Assign copies the component
  EXPECT_EQ(list.GetItem(0)->GetComponent(), Host().btSave);
  EXPECT_THROW(first->Assign(Host().FormPolicy->GetPolicies()->Add()), rtl::EInvalidCast);
  EXPECT_THROW(first->Assign(nullptr), rtl::EInvalidCast);
}

TEST_F(Dialog, IsIgnoredTellsComponentsByIdentityNotByName) {
  rtl::TComponent elsewhere(nullptr);
  auto* twin = new web::TIWButton(&elsewhere);
  twin->SetName("btSave");
  Host().Dialog->GetIgnoreList()->Add()->SetComponent(twin);
  EXPECT_FALSE(Host().Dialog->GetIgnoreList()->IsIgnored(Host().btSave));
  EXPECT_TRUE(Host().Dialog->GetIgnoreList()->IsIgnored(twin));
  EXPECT_FALSE(Host().Dialog->GetIgnoreList()->IsIgnored(nullptr));
}

// A destroyed component leaves its item in the list, naming nothing and ignoring nothing.
TEST_F(Dialog, AnItemOfADestroyedComponentIsClearedNotLeftDangling) {
  auto* doomed = AddComponent<web::TIWButton>("btDoomed");
  TControlItem* item = Host().Dialog->GetIgnoreList()->Add();
  item->SetComponent(doomed);
  delete doomed;
  EXPECT_EQ(item->GetComponent(), nullptr);
  EXPECT_EQ(item->GetDisplayName(), "Item 0");
  EXPECT_EQ(Host().Dialog->GetIgnoreList()->GetCount(), 1);
  TIWFormPolicyDesigner& page = OpenDesigner();
  EXPECT_EQ(TreePaths(*page.tvComponents).size(), 6u);
}

// --- References gone under the open page

struct GoneRow {
  const char* Name;
  std::function<void(TPolicyHostForm&)> Destroy;
  const char* Message;
};

class ReferenceGone : public Dialog, public ::testing::WithParamInterface<GoneRow> {};

// Add Policy, Delete Policy and OK answer with the error and change nothing; selecting, typing,
// the components of a policy and Cancel still work.
TEST_P(ReferenceGone, TheStoreButtonsAnswerWithAnErrorAndTheRestWorks) {
  Permissions().StorePolicy("Stored", "btSave", kForm, core::kPolicyEnable);
  TIWFormPolicyDesigner& page = OpenDesigner();
  db::TDataSet& permissions = *Permissions().GetDataSet();  // owned by the store, not the manager
  GetParam().Destroy(Host());

  Browser.ClickTreeItem("tvPolicies", 0);
  Browser.Choose("rgPolicyType", core::kPolicyShow);
  Browser.ClickTreeItem("tvComponents", 4);  // edName
  Browser.Click("btAddComp");
  EXPECT_EQ(Browser.ErrorMessage(), "");
  EXPECT_EQ(TreePaths(*page.tvPolicies),
            (std::vector<std::string>{"Stored", "Stored/btSave", "Stored/edName"}));
  Browser.Click("btDelPolicy");
  EXPECT_EQ(Browser.ErrorMessage(), GetParam().Message);
  Browser.Type("edAddPolicy", "New");
  Browser.Click("btAddPolicy");
  EXPECT_EQ(Browser.ErrorMessage(), GetParam().Message);
  Browser.Click("btOK");
  EXPECT_EQ(Browser.ErrorMessage(), GetParam().Message);
  EXPECT_EQ(&Browser.ActiveForm(), &page);
  EXPECT_EQ(TreePaths(*page.tvPolicies).size(), 3u);

  Browser.ClickTreeItem("tvPolicies", 2);
  Browser.Click("btDelComp");
  EXPECT_EQ(TreePaths(*page.tvPolicies).size(), 2u);
  Browser.Click("btCancel");
  EXPECT_EQ(&Browser.ActiveForm(), &Host());
  EXPECT_EQ(permissions.GetRecordCount(), 1);
  ASSERT_TRUE(permissions.Locate("name", rtl::Variant("Stored")));
  EXPECT_EQ(permissions.FieldByName("item")->GetAsString(), "btSave");
  EXPECT_EQ(permissions.FieldByName("action")->GetAsInteger(), core::kPolicyEnable);
}

INSTANTIATE_TEST_SUITE_P(Pages, ReferenceGone,
                         ::testing::Values(GoneRow{"FormPolicy",
                                                   [](TPolicyHostForm& host) {
                                                     delete std::exchange(host.FormPolicy, nullptr);
                                                   },
                                                   "You must specify a Form Policy"},
                                           GoneRow{"Manager",
                                                   [](TPolicyHostForm& host) {
                                                     delete std::exchange(host.Manager, nullptr);
                                                   },
                                                   "You must specify a Security Controller"}),
                         [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace formpolicy::testing
