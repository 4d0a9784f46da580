// Form policies: stored in the permission table and loaded back in order, and applied to a
// form's components for users who do not hold them.
#include "core/FormPolicy.h"
#include "core/tests/StoreFixture.h"
#include "platform/rtl/ClassBuilder.h"

namespace core::testing {
namespace {

// A control with the published switches that policies turn.
class TToyControl : public rtl::TComponent {
  RTL_CLASS(TToyControl)

 public:
  using rtl::TComponent::TComponent;
  bool FEnabled = true;
  bool FVisible = true;
};

class TToyEdit : public TToyControl {
  RTL_CLASS(TToyEdit)

 public:
  using TToyControl::TToyControl;
  bool FReadOnly = false;
};

const rtl::TClassInfo& TToyControl::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TToyControl, rtl::TComponent>("TToyControl")
          .Property("Enabled", &TToyControl::FEnabled)
          .Default(true)
          .Property("Visible", &TToyControl::FVisible)
          .Default(true);
  return info;
}

const rtl::TClassInfo& TToyEdit::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TToyEdit, TToyControl>("TToyEdit")
                                          .Property("ReadOnly", &TToyEdit::FReadOnly)
                                          .Default(false);
  return info;
}

template <class Store>
class Policies : public StoreTest<Store> {
 protected:
  Policies() {
    FForm->SetName("MainForm");
    FPolicy->SetSecurityManager(this->FManager);
  }
  TzylPermissionBindary& Permissions() { return *this->Manager().GetPermissionBindary(); }
  TToyControl* AddControl(const char* name, bool withReadOnly = false) {
    TToyControl* control = withReadOnly ? new TToyEdit(FForm.get()) : new TToyControl(FForm.get());
    control->SetName(name);
    return control;
  }

  std::unique_ptr<rtl::TComponent> FForm = std::make_unique<rtl::TComponent>(nullptr);
  TzylFormPolicy* FPolicy = new TzylFormPolicy(FForm.get());
};

// The host's handler of custom policies.
struct TCustomRecorder : rtl::TObject {
  std::vector<std::string> Calls;
  void HandleCustom(rtl::TObject*, TzylPolicyItem* policy, rtl::TComponent* component) {
    Calls.push_back(policy->GetPolicyName() + ":" + component->GetName());
  }
};
TYPED_TEST_SUITE(Policies, StoreKinds, StoreKindNames);

TYPED_TEST(Policies, RoundTripThroughThePermissionTableInOrder) {
  this->Rows().AddPermission("PlainRight");
  this->Permissions().StorePolicy("Zeta", "btSave,edName", "MainForm", kPolicyShow);
  this->Permissions().StorePolicy("Alpha", "btDelete", "MainForm", kPolicyReadOnly);
  this->Permissions().StorePolicy("Other", "x", "OtherForm", kPolicyEnable);
  this->Permissions().StorePolicy("PlainRight", "", "MainForm",
                                  kPolicyCustom);  // turns it into one

  this->FPolicy->LoadPolicies("MainForm");
  TzylPolicy& policies = *this->FPolicy->GetPolicies();
  ASSERT_EQ(policies.GetCount(), 3);
  EXPECT_EQ(policies.GetItem(0)->GetPolicyName(), "PlainRight");
  EXPECT_EQ(policies.GetItem(0)->GetComponentNames()->Count(), 0);
  EXPECT_EQ(policies.GetItem(1)->GetPolicyName(), "Zeta");
  EXPECT_EQ(policies.GetItem(1)->GetPolicyType(), kPolicyShow);
  EXPECT_EQ(policies.GetItem(1)->GetComponentNames()->ToVector(),
            (std::vector<std::string>{"btSave", "edName"}));
  EXPECT_EQ(policies.GetItem(2)->GetPolicyName(), "Alpha");
  EXPECT_EQ(policies.GetFormPolicy(), this->FPolicy);

  // Storing again replaces; a name another form's policy has is refused.
  this->Permissions().StorePolicy("Zeta", "edName", "MainForm", kPolicyEnable);
  EXPECT_THROW(this->Permissions().StorePolicy("Other", "y", "MainForm", 0), rtl::Exception);
  this->FPolicy->LoadPolicies("MainForm");
  EXPECT_EQ(policies.GetCount(), 3);
  EXPECT_EQ(policies.GetItem(1)->GetComponentNames()->ToVector(),
            std::vector<std::string>{"edName"});
  EXPECT_EQ(policies.GetItem(1)->GetPolicyType(), kPolicyEnable);

  this->FPolicy->DeletePolicy("OtherForm", "Zeta");  // not that form's: stays
  this->FPolicy->DeletePolicy("MainForm", "Zeta");
  this->FPolicy->LoadPolicies("MainForm");
  EXPECT_EQ(policies.GetCount(), 2);
  EXPECT_FALSE(this->Permissions().LocateKey("Zeta"));
}

TYPED_TEST(Policies, AreAppliedToUsersWhoDoNotHoldThem) {
  TToyControl* save = this->AddControl("btSave");
  TToyControl* panel = this->AddControl("pnlSecret");
  TToyControl* name = this->AddControl("edName", /*withReadOnly=*/true);
  TToyControl* report = this->AddControl("btReport");  // no ReadOnly: disabled instead
  TToyControl* custom = this->AddControl("btCustom");
  this->Permissions().StorePolicy("CanSave", "btSave,btGone", "MainForm", kPolicyEnable);
  this->Permissions().StorePolicy("CanSee", "pnlSecret", "MainForm", kPolicyShow);
  this->Permissions().StorePolicy("CanWrite", "edName,btReport", "MainForm", kPolicyReadOnly);
  this->Permissions().StorePolicy("CanCustom", "btCustom", "MainForm", kPolicyCustom);
  this->Permissions().StorePolicy("Unknown", "btSave", "MainForm", 9);
  this->Rows().AddUser("alice", "pw");
  ASSERT_TRUE(
      this->Manager().GetUserBindary()->GetUserPermissions()->AddPermission("alice", "CanSee"));
  ASSERT_TRUE(this->Manager().Login("alice", "pw"));
  TCustomRecorder recorder;
  this->FPolicy->SetOnCustomPolicy(
      TzylCustomPolicyEvent(&recorder, &TCustomRecorder::HandleCustom));

  this->FPolicy->ApplyPolicies();

  EXPECT_FALSE(save->FEnabled);
  EXPECT_TRUE(panel->FVisible);  // alice holds CanSee
  EXPECT_TRUE(static_cast<TToyEdit*>(name)->FReadOnly);
  EXPECT_TRUE(name->FEnabled);
  EXPECT_FALSE(report->FEnabled);
  EXPECT_TRUE(custom->FEnabled);
  EXPECT_EQ(recorder.Calls, std::vector<std::string>{"CanCustom:btCustom"});
}

TYPED_TEST(Policies, NeedASecurityManager) {
  this->FPolicy->SetSecurityManager(nullptr);
  EXPECT_THROW(this->FPolicy->LoadPolicies("MainForm"), rtl::Exception);
  auto manager = std::make_unique<TzylSecurityManager>(nullptr);
  this->FPolicy->SetSecurityManager(manager.get());
  manager.reset();  // a manager of another owner goes away
  EXPECT_EQ(this->FPolicy->GetSecurityManager(), nullptr);
}

}  // namespace
}  // namespace core::testing
