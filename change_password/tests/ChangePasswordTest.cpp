// The change-password dialog in the browser: a host form with a security manager on either store
// kind, a signed-in user and the dialog, opened from a button. The page's texts and where they
// come from, the component in a stored form, what Execute refuses and returns, Cancel, a change
// the user then signs in with, each refusal in the message line with the page left open and
// nothing changed, the empty password where the rules allow it, the page's key picture, and a
// manager or layout destroyed under the dialog and its page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "change_password/FormResources.h"
#include "change_password/uIWChangePasswordDlg.h"
#include "change_password/uIWChangePasswordForm.h"
#include "core/testing/StoreKinds.h"
#include "core/testing/StoreRows.h"
#include "package/PackageResources.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Streaming.h"
#include "platform/web/Application.h"
#include "platform/web/Registration.h"
#include "platform/web/testing/TestSession.h"

namespace changepassword::testing {

const rtl::TResourceTable& HostResources();

namespace {

using core::testing::kGoodPassword;
using core::testing::kOtherGoodPassword;

constexpr const char* kNoManager = "You must specify a Security Controller";

class THostForm : public web::TIWAppForm {
  RTL_CLASS(THostForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWButton* btChangePassword = nullptr;
  // Owned by the form.
  core::TzylSecurityManager* Manager = nullptr;
  TzylIWChangePasswordDlg* Dialog = nullptr;
  bool LastExecuteResult = true;

  void HostFormCreate(rtl::TObject*) {
    Manager = new core::TzylSecurityManager(this);
    Dialog = new TzylIWChangePasswordDlg(this);
    Dialog->SetSecurityManager(Manager);
  }
  void btChangePasswordClick(rtl::TObject*) { LastExecuteResult = Dialog->Execute(); }
};

const rtl::TClassInfo& THostForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<THostForm, web::TIWAppForm>("THostForm")
          .Field("btChangePassword", &THostForm::btChangePassword)
          .Method("HostFormCreate", &THostForm::HostFormCreate)
          .Method("btChangePasswordClick", &THostForm::btChangePasswordClick);
  return info;
}

// alice (full name Alice Archer) is signed in on the host form, whose manager is bound to a store
// of the kind `Store`.
template <class Store>
class ChangePassword : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Store::Available()) {
      GTEST_SKIP() << Store::Name << " is not available here";
    }
    Application.SetMainFormClass<THostForm>();
    Browser.Open();
    FHost = &Browser.ActiveFormAs<THostForm>();
    FStore.Bind(Manager(), *FStoreOwner);
    Manager().WatchPosts();
    core::testing::TStoreRows(Manager()).AddUser("alice", kGoodPassword);
    SetFullName("Alice Archer");
    EXPECT_TRUE(Manager().Login("alice", kGoodPassword));
  }

  THostForm& Host() { return *FHost; }
  core::TzylSecurityManager& Manager() { return *FHost->Manager; }
  void SetFullName(const std::string& fullName) {
    core::TzylUserBindary& users = *Manager().GetUserBindary();
    ASSERT_TRUE(users.LocateKey(rtl::Variant("alice")));
    users.GetDataSet()->Edit();
    users.GetDataSet()->FieldByName(users.GetFullNameField())->SetAsString(fullName);
    users.GetDataSet()->Post();
  }
  // Opens the page from the host form.
  TIWChangePasswordForm& Open() {
    Browser.Click("btChangePassword");
    return Browser.ActiveFormAs<TIWChangePasswordForm>();
  }
  void Fill(const std::string& current, const std::string& typed, const std::string& confirmed) {
    Browser.Type("edCurrentPassword", current);
    Browser.Type("edNewPassword", typed);
    Browser.Type("edConfirmPassword", confirmed);
  }
  bool PageIsOpen() const {
    return dynamic_cast<TIWChangePasswordForm*>(&Browser.ActiveForm()) != nullptr;
  }
  // Whether alice signs in with `password` (a refused sign-in signs her out).
  bool SignsInWith(const std::string& password) { return Manager().Login("alice", password); }

  Store FStore;  // declared first: its file outlives the data sets
  // Owns the store's data sets and data sources, which are no components of the host form.
  std::unique_ptr<rtl::TComponent> FStoreOwner = std::make_unique<rtl::TComponent>(nullptr);
  web::testing::TScopedModule Module{"change_password_tests",
                                     {&FormResources(), &pkg::ImageResources(), &HostResources()}};
  web::WebApplication Application;
  web::testing::TTestSession Browser{Application};

 private:
  THostForm* FHost = nullptr;
};

TYPED_TEST_SUITE(ChangePassword, core::testing::StoreKinds, core::testing::StoreKindNames);

// The tests about the page rather than the store run on the store in memory.
using Page = ChangePassword<core::testing::MemoryStore>;

// --- The component and the page it opens

struct CaptionRow {
  const char* Control;  // the element on the page
  std::function<std::string(const TzylIWChangePasswordDlg&)> Property;
  const char* Fresh;  // the property's value after construction
  std::function<void(TzylIWChangePasswordDlg&, const std::string&)> Set;
};

const CaptionRow kCaptions[] = {
    {"lbCurrentPassword", &TzylIWChangePasswordDlg::GetCurrentPasswordCaption,
     "Current password:", &TzylIWChangePasswordDlg::SetCurrentPasswordCaption},
    {"lbNewPassword", &TzylIWChangePasswordDlg::GetNewPasswordCaption,
     "New password:", &TzylIWChangePasswordDlg::SetNewPasswordCaption},
    {"lbConfirmPassword", &TzylIWChangePasswordDlg::GetConfirmPasswordCaption, "Confirm password",
     &TzylIWChangePasswordDlg::SetConfirmPasswordCaption},
    {"btOK", &TzylIWChangePasswordDlg::GetOKButtonCaption, "OK",
     &TzylIWChangePasswordDlg::SetOKButtonCaption},
    {"btCancel", &TzylIWChangePasswordDlg::GetCancelButtonCaption, "Cancel",
     &TzylIWChangePasswordDlg::SetCancelButtonCaption},
};

TEST_F(Page, AFreshDialogShowsItsCaptionsAndTheTitleOfTheHeader) {
  const TzylIWChangePasswordDlg fresh(nullptr);
  for (const CaptionRow& row : kCaptions) {
    EXPECT_EQ(row.Property(fresh), row.Fresh) << row.Control;
  }
  EXPECT_EQ(fresh.GetTitleCaption(), "Change Password");
  EXPECT_EQ(fresh.GetSecurityManager(), nullptr);
  EXPECT_EQ(fresh.GetLayoutMgr(), nullptr);

  const TIWChangePasswordForm& page = Open();
  for (const CaptionRow& row : kCaptions) {
    EXPECT_EQ(Browser.Page().ElementText(row.Control), row.Fresh) << row.Control;
  }
  EXPECT_EQ(page.GetTitle(), "Change Password");
  EXPECT_EQ(Browser.Page().ElementText("lbFormPolicy"), "Change Password");
  EXPECT_EQ(Browser.Page().ElementText("lbMessage"), "");
}

TEST_F(Page, TakesTheCaptionsOfTheMomentOfExecuteAndTheTitleChangesOnlyTheTitle) {
  for (const CaptionRow& row : kCaptions) {
    row.Set(*Host().Dialog, std::string("Reworded ") + row.Control);
  }
  Host().Dialog->SetTitleCaption("Your password");
  TIWChangePasswordForm& page = Open();
  for (const CaptionRow& row : kCaptions) {
    row.Set(*Host().Dialog, "Later");
  }
  Host().Dialog->SetTitleCaption("Later");
  Browser.Open();
  for (const CaptionRow& row : kCaptions) {
    EXPECT_EQ(Browser.Page().ElementText(row.Control), std::string("Reworded ") + row.Control);
  }
  EXPECT_EQ(page.GetTitle(), "Your password");
  EXPECT_NE(Browser.Html().find("<title>Your password</title>"), std::string::npos);
  EXPECT_EQ(page.lbFormPolicy->GetCaption(), "Change Password");
}

TEST_F(Page, ExecuteReturnsFalseWithThePageShownOnTopOfTheHost) {
  Host().LastExecuteResult = true;
  Open();
  EXPECT_FALSE(Host().LastExecuteResult);
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 2);
}

TEST_F(Page, ExecuteWithoutAManagerRaisesBeforeAnyFormIsCreated) {
  Host().Dialog->SetSecurityManager(nullptr);
  Browser.Click("btChangePassword");
  EXPECT_EQ(Browser.ErrorMessage(), kNoManager);
  EXPECT_EQ(&Browser.ActiveForm(), &Host());
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

// The buttons come first in the tab order, then the three boxes; Enter in a box presses OK.
TEST_F(Page, LaysOutTheHeaderBandTheMaskedBoxesAndTheButtons) {
  const TIWChangePasswordForm& page = Open();
  EXPECT_EQ(page.IWImageFile1->GetURL(), "/files/permission.gif");
  EXPECT_EQ(page.IWImageFile1->GetParent(), page.IWRegion2);
  EXPECT_EQ(page.lbFormPolicy->GetParent(), page.IWRegion2);
  EXPECT_TRUE(page.lbFormPolicy->GetFont().GetBold());
  EXPECT_EQ(page.lbFormPolicy->GetFont().GetName(), "Tahoma");
  EXPECT_EQ(page.lbFormPolicy->GetFont().GetSize(), 10);
  EXPECT_EQ(page.IWRegion2->GetColor(), 16311509);
  EXPECT_EQ(page.IWRegion1->GetTop(), page.IWRegion2->GetTop() + page.IWRegion2->GetHeight());
  EXPECT_EQ(page.lbMessage->GetParent(), page.IWRegion1);
  EXPECT_LT(page.lbMessage->GetTop(), page.edCurrentPassword->GetTop());
  EXPECT_TRUE(page.GetLockUntilLoaded());
  EXPECT_TRUE(page.GetLockOnSubmit());

  const char* const inTabOrder[] = {"btOK", "btCancel", "edCurrentPassword", "edNewPassword",
                                    "edConfirmPassword"};
  size_t previous = 0;
  for (const char* id : inTabOrder) {
    const web::testing::THtmlTag* tag = Browser.Page().FindById(id);
    ASSERT_NE(tag, nullptr) << id;
    EXPECT_GT(tag->Begin, previous) << id << " is out of the tab order";
    previous = tag->Begin;
  }
  for (const web::TIWDBEdit* box :
       {page.edCurrentPassword, page.edNewPassword, page.edConfirmPassword}) {
    EXPECT_EQ(Browser.Page().FindById(box->GetName())->Get("type"), "password");
    EXPECT_TRUE(box->GetEditable() && !box->GetReadOnly() && !box->GetRequired());
    EXPECT_EQ(box->GetMaxLength(), 0);
    EXPECT_EQ(box->GetDataSource(), nullptr);
  }
  EXPECT_LT(page.btOK->GetLeft(), page.btCancel->GetLeft());
  EXPECT_EQ(page.btOK->GetTop(), page.btCancel->GetTop());
  EXPECT_GT(page.btOK->GetTop(), page.edConfirmPassword->GetTop());
  EXPECT_TRUE(Browser.Page().FindById("edCurrentPassword")->Has("autofocus"));
  Fill(kGoodPassword, kOtherGoodPassword, kOtherGoodPassword);
  Browser.PressEnter("edConfirmPassword");
  EXPECT_FALSE(PageIsOpen()) << "Enter pressed OK";
}

TEST_F(Page, ServesItsKeyPictureAndNoPictureItDoesNotShow) {
  Open();
  const web::Response key = Application.Handle(web::MakeRequest("GET", "/files/permission.gif"));
  EXPECT_EQ(key.Status, 200);
  EXPECT_TRUE(key.Body == pkg::ImageResources().Find("IW_GFX_PERMISSION")->Text());
  const web::Response other =
      Application.Handle(web::MakeRequest("GET", "/files/userpermission.gif"));
  EXPECT_NE(other.Status, 200);
}

TEST_F(Page, HandsItsLayoutManagerToThePageAndNoneWhenItHasNone) {
  EXPECT_EQ(Open().GetLayoutMgr(), nullptr);
  Browser.Click("btCancel");
  auto* layout = new web::TIWFlowLayout(&Host());
  Host().Dialog->SetLayoutMgr(layout);
  EXPECT_EQ(Open().GetLayoutMgr(), layout);
}

// A host's stored form keeps the texts it changed and the references by name.
TEST(Component, StreamsItsTextsAndReferencesWithTheHostsForm) {
  web::RegisterWebClasses();
  RegisterChangePasswordDialogClasses();
  for (const rtl::TClassInfo* info :
       {&rtl::TComponent::StaticClassInfo(), &core::TzylSecurityManager::StaticClassInfo()}) {
    rtl::RegisterClass(*info);
  }
  rtl::TComponent host(nullptr);
  host.SetName("Host");
  (new core::TzylSecurityManager(&host))->SetName("Manager1");
  (new web::TIWFlowLayout(&host))->SetName("Layout1");
  auto* dialog = new TzylIWChangePasswordDlg(&host);
  dialog->SetName("ChangePassword1");
  dialog->SetSecurityManager(&rtl::As<core::TzylSecurityManager>(*host.FindComponent("Manager1")));
  dialog->SetLayoutMgr(&rtl::As<web::TIWFlowLayout>(*host.FindComponent("Layout1")));
  dialog->SetTitleCaption("Kennwort ändern");
  dialog->SetCancelButtonCaption("Abbrechen");

  std::unique_ptr<rtl::TComponent> copy = rtl::ReadComponent(rtl::WriteComponent(host));
  const auto& read = rtl::As<TzylIWChangePasswordDlg>(*copy->FindComponent("ChangePassword1"));
  EXPECT_EQ(read.GetSecurityManager(), copy->FindComponent("Manager1"));
  EXPECT_EQ(read.GetLayoutMgr(), copy->FindComponent("Layout1"));
  EXPECT_EQ(read.GetTitleCaption(), "Kennwort ändern");
  EXPECT_EQ(read.GetCancelButtonCaption(), "Abbrechen");
  EXPECT_EQ(read.GetOKButtonCaption(), "OK");
  EXPECT_EQ(read.GetConfirmPasswordCaption(), "Confirm password");
}

// --- OK and Cancel

TYPED_TEST(ChangePassword, CancelChangesNothingWhateverWasTyped) {
  this->Open();
  this->Fill(kGoodPassword, kOtherGoodPassword, kOtherGoodPassword);
  this->Browser.Click("btCancel");
  EXPECT_EQ(&this->Browser.ActiveForm(), &this->Host());
  EXPECT_EQ(this->Browser.GetSession().GetFormCount(), 1);
  EXPECT_FALSE(this->SignsInWith(kOtherGoodPassword));
  EXPECT_TRUE(this->SignsInWith(kGoodPassword));
}

TYPED_TEST(ChangePassword, TheRightCurrentPasswordAndAGoodNewOneChangeItAndClose) {
  this->Open();
  this->Fill(kGoodPassword, kOtherGoodPassword, kOtherGoodPassword);
  this->Browser.Click("btOK");
  EXPECT_EQ(&this->Browser.ActiveForm(), &this->Host());
  EXPECT_EQ(this->Browser.ErrorMessage(), "");
  EXPECT_EQ(this->Manager().GetCurrentUser(), "alice") << "still signed in";
  EXPECT_FALSE(this->SignsInWith(kGoodPassword));
  EXPECT_TRUE(this->SignsInWith(kOtherGoodPassword));
}

struct RefusalRow {
  const char* Name;
  const char* Current;
  std::string New;
  std::string Confirmation;
  const char* Message;
};

class Refusal : public Page, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(Refusal, ShowsItsMessageKeepsThePageOpenAndChangesNothing) {
  const RefusalRow& row = GetParam();
  TIWChangePasswordForm& page = Open();
  Fill(row.Current, row.New, row.Confirmation);
  Browser.Click("btOK");
  EXPECT_TRUE(PageIsOpen());
  EXPECT_EQ(Browser.Page().ElementText("lbMessage"), row.Message);
  EXPECT_EQ(Browser.ErrorMessage(), "");
  // Nothing typed is kept on the page or sent back to the browser.
  for (const web::TIWDBEdit* box :
       {page.edCurrentPassword, page.edNewPassword, page.edConfirmPassword}) {
    EXPECT_EQ(box->GetText(), "") << box->GetName();
  }
  for (const std::string& typed : {std::string(row.Current), row.New}) {
    if (!typed.empty()) {
      EXPECT_EQ(Browser.Html().find(typed), std::string::npos) << typed;
    }
  }
  EXPECT_EQ(Manager().GetCurrentUser(), "alice");
  EXPECT_TRUE(Manager().CheckCurrentPassword(kGoodPassword));

  // Typed right, the same page then changes the password.
  Fill(kGoodPassword, kOtherGoodPassword, kOtherGoodPassword);
  Browser.Click("btOK");
  EXPECT_FALSE(PageIsOpen());
  EXPECT_TRUE(SignsInWith(kOtherGoodPassword));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Refusal,
    ::testing::Values(
        RefusalRow{"WrongCurrentPassword", "q7Vt-m2Kx-9wLR", kOtherGoodPassword, kOtherGoodPassword,
                   kWrongCurrentPassword},
        RefusalRow{"EmptyCurrentPassword", "", kOtherGoodPassword, kOtherGoodPassword,
                   kWrongCurrentPassword},
        RefusalRow{"ConfirmationDiffers", kGoodPassword, kOtherGoodPassword, "Hj4w-Rp8z-3nTQ",
                   kPasswordsDiffer},
        RefusalRow{"ConfirmationEmpty", kGoodPassword, kOtherGoodPassword, "", kPasswordsDiffer},
        RefusalRow{"TooShort", kGoodPassword, "Tr0ub4dor&3", "Tr0ub4dor&3",
                   "The password must be at least 12 characters long."},
        RefusalRow{"Empty", kGoodPassword, "", "",
                   "The password must be at least 12 characters long."},
        RefusalRow{"UserName", kGoodPassword, "Wz8r-ALICE-Kp3m", "Wz8r-ALICE-Kp3m",
                   "The password must not contain the user name."},
        RefusalRow{"FullName", kGoodPassword, "the-archer-of-99", "the-archer-of-99",
                   "The password must not contain a word of the full name."},
        RefusalRow{"DictionaryWord", kGoodPassword, "international", "international",
                   "The password must not be based on a dictionary word or a simple pattern."},
        RefusalRow{"Palindrome", kGoodPassword, "xk7-Qp99pQ-7kx", "xk7-Qp99pQ-7kx",
                   "The password must not read the same backwards."},
        RefusalRow{"TooLong", kGoodPassword, std::string(1025, 'p'), std::string(1025, 'p'),
                   "The password is too long (at most 1024 bytes)"}),
    [](const auto& row) { return std::string(row.param.Name); });

TYPED_TEST(ChangePassword, RulesThatAllowItSetTheEmptyPassword) {
  this->Manager().GetPasswordRules().SetMinLength(0);
  this->Open();
  this->Fill(kGoodPassword, "", "");
  this->Browser.Click("btOK");
  EXPECT_FALSE(this->PageIsOpen());
  EXPECT_TRUE(this->Manager().CheckCurrentPassword(""));
  EXPECT_FALSE(this->SignsInWith(kGoodPassword));
  EXPECT_TRUE(this->SignsInWith(""));
}

// --- Components destroyed under the dialog and its page

TEST_F(Page, AManagerDestroyedWhileThePageIsOpenMakesOKRaiseAndCancelStillWorks) {
  Open();
  delete std::exchange(Host().Manager, nullptr);
  Fill(kGoodPassword, kOtherGoodPassword, kOtherGoodPassword);
  Browser.Click("btOK");
  EXPECT_EQ(Browser.ErrorMessage(), kNoManager);
  EXPECT_TRUE(PageIsOpen());
  Browser.Click("btCancel");
  EXPECT_EQ(&Browser.ActiveForm(), &Host());
}

// The manager and the layout belong to another owner than the dialog's; their references clear
// all the same, so a later Execute reaches neither.
TEST_F(Page, ReferencesOfDestroyedComponentsClearAlsoAcrossOwners) {
  rtl::TComponent elsewhere(nullptr);
  auto* manager = new core::TzylSecurityManager(&elsewhere);
  auto* layout = new web::TIWFlowLayout(&elsewhere);
  Host().Dialog->SetSecurityManager(manager);
  Host().Dialog->SetLayoutMgr(layout);
  delete layout;
  EXPECT_EQ(Host().Dialog->GetLayoutMgr(), nullptr);
  EXPECT_EQ(Host().Dialog->GetSecurityManager(), manager);
  delete manager;
  EXPECT_EQ(Host().Dialog->GetSecurityManager(), nullptr);
  Browser.Click("btChangePassword");
  EXPECT_EQ(Browser.ErrorMessage(), kNoManager);
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

}  // namespace
}  // namespace changepassword::testing
