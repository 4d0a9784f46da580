// Form policies: stored in the permission table and loaded back in order, refused where they
// would take a plain permission's or another form's name, stored as a whole list all or none, and
// applied to a form's components for users who do not hold them.
#include <algorithm>

#include "core/FormPolicy.h"
#include "core/tests/StoreFixture.h"
#include "platform/db/SQLiteTable.h"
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

  struct PolicyRow {
    std::string Name;
    int Type;
    std::vector<std::string> Components;
  };
  // Replaces the form policy's Policies with these.
  void SetPolicies(const std::vector<PolicyRow>& rows) {
    TzylPolicy& policies = *FPolicy->GetPolicies();
    policies.Clear();
    for (const PolicyRow& row : rows) {
      TzylPolicyItem* policy = policies.Add();
      policy->SetPolicyName(row.Name);
      policy->SetPolicyType(row.Type);
      for (const std::string& component : row.Components) {
        policy->GetComponentNames()->Add(component);
      }
    }
  }
  // The permission table as "name|item|action|form" lines, in table order.
  std::vector<std::string> StoredRows() { return this->Rows().PermissionLines(); }
  // The message `operation` raises; empty when it raises none.
  template <class F>
  static std::string Refusal(F&& operation) {
    try {
      operation();
    } catch (const rtl::Exception& e) {
      return e.what();
    }
    return {};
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
  this->Permissions().StorePolicy("Empty", "", "MainForm", kPolicyCustom);

  this->FPolicy->LoadPolicies("MainForm");
  TzylPolicy& policies = *this->FPolicy->GetPolicies();
  ASSERT_EQ(policies.GetCount(), 3);
  EXPECT_EQ(policies.GetItem(0)->GetPolicyName(), "Zeta");
  EXPECT_EQ(policies.GetItem(0)->GetPolicyType(), kPolicyShow);
  EXPECT_EQ(policies.GetItem(0)->GetComponentNames()->ToVector(),
            (std::vector<std::string>{"btSave", "edName"}));
  EXPECT_EQ(policies.GetItem(1)->GetPolicyName(), "Alpha");
  EXPECT_EQ(policies.GetItem(2)->GetPolicyName(), "Empty");
  EXPECT_EQ(policies.GetItem(2)->GetComponentNames()->Count(), 0);
  EXPECT_EQ(policies.GetFormPolicy(), this->FPolicy);

  // Storing again replaces the form's own policy.
  this->Permissions().StorePolicy("Zeta", "edName", "MainForm", kPolicyEnable);
  this->FPolicy->LoadPolicies("MainForm");
  EXPECT_EQ(policies.GetCount(), 3);
  EXPECT_EQ(policies.GetItem(0)->GetComponentNames()->ToVector(),
            std::vector<std::string>{"edName"});
  EXPECT_EQ(policies.GetItem(0)->GetPolicyType(), kPolicyEnable);

  this->FPolicy->DeletePolicy("OtherForm", "Zeta");  // not that form's: stays
  this->FPolicy->DeletePolicy("MainForm", "Zeta");
  this->FPolicy->LoadPolicies("MainForm");
  EXPECT_EQ(policies.GetCount(), 2);
  EXPECT_FALSE(this->Permissions().LocateKey("Zeta"));
}

// A plain permission's row is never read, replaced or deleted as a policy: deleting the policy
// would take every grant of the permission along.
TYPED_TEST(Policies, PlainPermissionsAreNeverPolicies) {
  this->Rows().AddPermission("PlainRight");
  this->FPolicy->LoadPolicies("");
  EXPECT_EQ(this->FPolicy->GetPolicies()->GetCount(), 0);
  this->FPolicy->DeletePolicy("", "PlainRight");
  this->FPolicy->DeletePolicy("MainForm", "PlainRight");
  EXPECT_TRUE(this->Permissions().LocateKey("PlainRight"));
  EXPECT_EQ(this->StoredRows(), std::vector<std::string>{"PlainRight|||"});
}

TYPED_TEST(Policies, StorePolicyRefusesWithoutWriting) {
  struct Row {
    const char* name;
    const char* form;
    int type;
    const char* message;
  };
  const Row rows[] = {
      {"PlainRight", "MainForm", kPolicyEnable, "A permission named PlainRight already exists."},
      {"Other", "MainForm", kPolicyEnable,
       "The name Other is already used by a policy of form OtherForm"},
      {"Untyped", "MainForm", -1,
       "The policy Untyped has the type -1; a policy type is a number from 0 to 255"},
      {"Wide", "MainForm", 256,
       "The policy Wide has the type 256; a policy type is a number from 0 to 255"},
      {"Formless", "", kPolicyEnable, "The policy Formless needs the name of its form"},
  };
  this->Rows().AddPermission("PlainRight");
  this->Permissions().StorePolicy("Other", "x", "OtherForm", kPolicyShow);
  const std::vector<std::string> before = this->StoredRows();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(this->Refusal(
                  [&] { this->Permissions().StorePolicy(row.name, "btSave", row.form, row.type); }),
              row.message);
    EXPECT_EQ(this->StoredRows(), before);
  }
}

// Types past the four the product knows load as stored and apply nothing.
TYPED_TEST(Policies, TypesUpTo255LoadAsStored) {
  this->Permissions().StorePolicy("Four", "", "MainForm", 4);
  this->Permissions().StorePolicy("Last", "", "MainForm", 255);
  this->FPolicy->LoadPolicies("MainForm");
  EXPECT_EQ(this->FPolicy->GetPolicies()->GetItem(0)->GetPolicyType(), 4);
  EXPECT_EQ(this->FPolicy->GetPolicies()->GetItem(1)->GetPolicyType(), 255);
  TzylPolicyItem& policy = *this->FPolicy->GetPolicies()->GetItem(0);
  EXPECT_THROW(policy.SetPolicyType(-1), rtl::Exception);
  EXPECT_THROW(policy.SetPolicyType(256), rtl::Exception);
  EXPECT_EQ(policy.GetPolicyType(), 4);
}

// What OK of the designer stores: the whole list of a form's policies, or none of them.
TYPED_TEST(Policies, StorePoliciesChecksEveryPolicyBeforeWritingAny) {
  this->Rows().AddPermission("PlainRight");
  this->Permissions().StorePolicy("Kept", "btSave", "MainForm", kPolicyShow);
  this->Permissions().StorePolicy("Other", "x", "OtherForm", kPolicyShow);
  const std::vector<std::string> before = this->StoredRows();

  for (const char* refused : {"PlainRight", "Other"}) {
    SCOPED_TRACE(refused);
    this->SetPolicies({{"Kept", kPolicyEnable, {"edName"}},
                       {"New", kPolicyReadOnly, {"edName"}},
                       {refused, kPolicyEnable, {}}});
    EXPECT_THROW(this->Permissions().StorePolicies(*this->FPolicy->GetPolicies(), "MainForm"),
                 rtl::Exception);
    EXPECT_EQ(this->StoredRows(), before);
  }

  this->SetPolicies(
      {{"Kept", kPolicyEnable, {"btSave", "edName", "btSave"}}, {"New", kPolicyReadOnly, {}}});
  this->Permissions().StorePolicies(*this->FPolicy->GetPolicies(), "MainForm");
  EXPECT_EQ(this->StoredRows(),
            (std::vector<std::string>{"PlainRight|||", "Kept|btSave,edName,btSave|0|MainForm",
                                      "Other|x|1|OtherForm", "New||3|MainForm"}));
}

TYPED_TEST(Policies, StorePoliciesLeavesThePermissionTableOpenOrClosedAsFound) {
  this->Rows().AddPermission("PlainRight");
  db::TDataSet& permissions = *this->Permissions().GetDataSet();
  for (const bool open : {false, true}) {
    for (const char* name : {"Fine", "PlainRight"}) {
      SCOPED_TRACE(std::string(open ? "open, " : "closed, ") + name);
      permissions.SetActive(open);
      this->SetPolicies({{name, kPolicyEnable, {"btSave"}}});
      const std::string refusal = this->Refusal(
          [&] { this->Permissions().StorePolicies(*this->FPolicy->GetPolicies(), "MainForm"); });
      EXPECT_EQ(refusal.empty(), std::string(name) == "Fine");
      EXPECT_EQ(permissions.GetActive(), open);
    }
  }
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
  this->Rows().AddUser("alice", kGoodPassword);
  ASSERT_TRUE(
      this->Manager().GetUserBindary()->GetUserPermissions()->AddPermission("alice", "CanSee"));
  ASSERT_TRUE(this->Manager().Login("alice", kGoodPassword));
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

// Policies of a form and what is granted on them: ann holds A herself, gus through the group staff
// that holds B, cat holds C and dan D.
template <class Store>
class RenamedPolicies : public Policies<Store> {
 protected:
  void Prepare() override {
    this->Rows().AddPermission("PlainRight");
    for (const char* name : {"A", "B", "C", "D"}) {
      this->Permissions().StorePolicy(name, "", "MainForm", kPolicyEnable);
    }
    this->Permissions().StorePolicy("Other", "", "OtherForm", kPolicyShow);
    TzylSecurityManager& manager = this->Manager();
    for (const char* user : {"ann", "gus", "cat", "dan"}) {
      this->Rows().AddUser(user);
    }
    this->Rows().AddGroup("staff");
    TzylUserAccessBindary& grants = *manager.GetUserBindary()->GetUserPermissions();
    ASSERT_TRUE(grants.AddPermission("ann", "A"));
    ASSERT_TRUE(grants.AddPermission("cat", "C"));
    ASSERT_TRUE(grants.AddPermission("dan", "D"));
    ASSERT_TRUE(manager.GetGroupBindary()->GetGroupPermissions()->AddPermission("staff", "B"));
    ASSERT_TRUE(manager.GetGroupBindary()->GetGroupMembershipBindary()->AddMember("gus", "staff"));
  }
  // What each user holds, as the committed store answers: "ann=A gus=B cat=C dan=D".
  std::string Holdings() {
    std::string text;
    for (const char* user : {"ann", "gus", "cat", "dan"}) {
      text.append(text.empty() ? "" : " ").append(user).append("=");
      for (const std::string& permission : this->Manager().CommittedStore().PermissionsOf(user)) {
        text += permission;
      }
    }
    return text;
  }
  // The grants as their data sets show them, users' then groups', each "holder:permission".
  std::vector<std::string> ShownGrants() {
    TzylUserAccessBindary& users = *this->Manager().GetUserBindary()->GetUserPermissions();
    TzylGroupAccessBindary& groups = *this->Manager().GetGroupBindary()->GetGroupPermissions();
    std::vector<std::string> lines;
    for (const auto& [bindary, holder] :
         {std::pair<TzylAccessBindary*, std::string>{&users, users.GetUserNameField()},
          {&groups, groups.GetGroupNameField()}}) {
      db::TDataSet& table = TStoreRows::Table(*bindary);
      for (table.First(); !table.GetEof(); table.Next()) {
        lines.push_back(table.FieldByName(holder)->GetAsString() + ":" +
                        table.FieldByName(bindary->GetPermissionField())->GetAsString());
      }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  std::vector<std::string> SortedRows() {
    std::vector<std::string> rows = this->StoredRows();
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};
TYPED_TEST_SUITE(RenamedPolicies, StoreKinds, StoreKindNames);

TYPED_TEST(RenamedPolicies, KeepWhatIsGrantedOnThem) {
  this->Permissions().RenamePolicy("MainForm", "A", "Alpha");
  this->Permissions().RenamePolicy("MainForm", "B", "Beta");
  EXPECT_EQ(this->SortedRows(),
            (std::vector<std::string>{"Alpha||0|MainForm", "Beta||0|MainForm", "C||0|MainForm",
                                      "D||0|MainForm", "Other||1|OtherForm", "PlainRight|||"}));
  EXPECT_EQ(this->Holdings(), "ann=Alpha gus=Beta cat=C dan=D");
  EXPECT_EQ(this->ShownGrants(),
            (std::vector<std::string>{"ann:Alpha", "cat:C", "dan:D", "staff:Beta"}));
  this->FPolicy->LoadPolicies("MainForm");
  EXPECT_EQ(this->FPolicy->GetPolicies()->GetCount(), 4);
  EXPECT_FALSE(this->Permissions().LocateKey("A"));
}

TYPED_TEST(RenamedPolicies, RefusalsWriteNothing) {
  struct Row {
    const char* form;
    const char* from;
    const char* to;
    const char* message;
  };
  const Row rows[] = {
      {"MainForm", "A", "PlainRight", "A permission named PlainRight already exists."},
      {"MainForm", "A", "Other", "The name Other is already used by a policy of form OtherForm"},
      {"MainForm", "A", "B", "The form MainForm already has a policy named B"},
      {"MainForm", "A", " A", "Permission name must not start or end with a space."},
      {"MainForm", "Gone", "New", "The form MainForm has no stored policy named Gone"},
      {"MainForm", "PlainRight", "New", "The form MainForm has no stored policy named PlainRight"},
      {"MainForm", "Other", "New", "The form MainForm has no stored policy named Other"},
      {"", "A", "New", "The policy A needs the name of its form"},
  };
  const std::vector<std::string> before = this->SortedRows();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.from) + " to " + row.to);
    EXPECT_EQ(this->Refusal([&] { this->Permissions().RenamePolicy(row.form, row.from, row.to); }),
              row.message);
    EXPECT_EQ(this->SortedRows(), before);
    EXPECT_EQ(this->Holdings(), "ann=A gus=B cat=C dan=D");
  }
}

// What OK of a form's policy editor writes at once: A and B swapped, C renamed to the deleted D,
// and a new policy; a refusal of any part writes none of it.
TYPED_TEST(RenamedPolicies, OneSaveSwapsRenamesOntoADeletedNameAndStores) {
  const TPolicyEdits edits{{{"A", "B"}, {"B", "A"}, {"C", "D"}}, {"D"}};
  const std::vector<std::string> before = this->SortedRows();
  const std::pair<TPolicyEdits, const char*> refused[] = {
      {{{{"A", "B"}, {"C", "B"}}, {}}, "Two policies cannot both be renamed B"},
      {{{{"A", "Z"}}, {"A"}}, "The policy A is renamed or deleted more than once"},
      {{{{"A", "Z"}, {"A", "Y"}}, {}}, "The policy A is renamed or deleted more than once"},
      {edits, "A permission named PlainRight already exists."},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.second);
    this->SetPolicies({{"B", kPolicyShow, {}}, {"PlainRight", kPolicyEnable, {}}});
    EXPECT_EQ(this->Refusal([&] {
      this->Permissions().StorePolicies(*this->FPolicy->GetPolicies(), "MainForm", row.first);
    }),
              row.second);
    EXPECT_EQ(this->SortedRows(), before);
    EXPECT_EQ(this->Holdings(), "ann=A gus=B cat=C dan=D");
  }

  this->SetPolicies({{"B", kPolicyShow, {"btSave"}},
                     {"A", kPolicyEnable, {}},
                     {"D", kPolicyReadOnly, {}},
                     {"New", kPolicyCustom, {}}});
  this->Permissions().StorePolicies(*this->FPolicy->GetPolicies(), "MainForm", edits);
  EXPECT_EQ(this->SortedRows(),
            (std::vector<std::string>{"A||0|MainForm", "B|btSave|1|MainForm", "D||3|MainForm",
                                      "New||2|MainForm", "Other||1|OtherForm", "PlainRight|||"}));
  EXPECT_EQ(this->Holdings(), "ann=B gus=A cat=D dan=") << "D's own grants went with it";
  EXPECT_EQ(this->ShownGrants(), (std::vector<std::string>{"ann:B", "cat:D", "staff:A"}));
}

// A store error at any step of the writes leaves every policy as it was, renamed and deleted ones
// with their grants too, both in the database and in the data set, and the transaction ended;
// once nothing fails, all are stored.
class SQLitePolicies : public Policies<SQLiteStore> {};

TEST_F(SQLitePolicies, AStoreErrorLeavesEveryPolicyAsItWas) {
  Rows().AddPermission("PlainRight");
  Permissions().StorePolicy("Kept", "btSave", "MainForm", kPolicyShow);
  Permissions().StorePolicy("Old", "", "MainForm", kPolicyShow);
  Permissions().StorePolicy("Gone", "", "MainForm", kPolicyShow);
  Rows().AddUser("ann");
  ASSERT_TRUE(Manager().GetUserBindary()->GetUserPermissions()->AddPermission("ann", "Old"));
  const std::vector<std::string> before = StoredRows();
  SetPolicies({{"Kept", kPolicyEnable, {"edName"}},
               {"New", kPolicyReadOnly, {"btSave"}},
               {"Newer", kPolicyCustom, {}},
               {"Renamed", kPolicyShow, {}}});
  const TPolicyEdits edits{{{"Old", "Renamed"}}, {"Gone"}};
  db::TSQLiteTable committed(nullptr);  // reads what the database holds
  committed.SetConnection(FStore.Connection);
  committed.SetTableName("permissions");
  int failures = 0;
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    FStore.Connection->FailNthCall(n);
    const std::string refusal =
        Refusal([&] { Permissions().StorePolicies(*FPolicy->GetPolicies(), "MainForm", edits); });
    const bool failed = FStore.Connection->FaultFired();
    FStore.Connection->FailNthCall(0);
    EXPECT_EQ(refusal.empty(), !failed);
    EXPECT_FALSE(FStore.Connection->InTransaction());
    committed.Close();
    if (!failed) {
      break;
    }
    ++failures;
    EXPECT_EQ(Rows().PermissionLines(committed), before);
    EXPECT_EQ(StoredRows(), before);
    EXPECT_EQ(Manager().CommittedStore().PermissionsOf("ann"), std::vector<std::string>{"Old"});
  }
  EXPECT_GE(failures, 7);  // the transaction's start, a rename, four writes, a deletion, its commit
  const std::vector<std::string> stored = {"PlainRight|||", "Kept|edName|0|MainForm",
                                           "Renamed||1|MainForm", "New|btSave|3|MainForm",
                                           "Newer||2|MainForm"};
  EXPECT_EQ(Rows().PermissionLines(committed), stored);
  EXPECT_EQ(StoredRows(), stored);
  EXPECT_EQ(Manager().CommittedStore().PermissionsOf("ann"), std::vector<std::string>{"Renamed"});
}

// --- What policies do for a given user, as a preview shows it

TEST_F(SQLitePolicies, EffectsSayForEachListedComponentWhetherThePolicyAppliesAndWhetherItIsThere) {
  AddControl("btSave");
  AddControl("pnlSecret");
  SetPolicies({{"CanSave", kPolicyEnable, {"btSave", "btGone"}},
               {"CanSee", kPolicyShow, {"pnlSecret", "btSave"}}});
  std::vector<std::string> asked;
  std::vector<std::string> effects;
  for (const TPolicyEffect& effect :
       PolicyEffects(*FPolicy->GetPolicies(), *FForm, [&](const std::string& permission) {
         asked.push_back(permission);
         return permission == "CanSave";
       })) {
    effects.push_back(effect.Policy->GetPolicyName() + " " + effect.ComponentName +
                      (effect.Applies ? " applies" : " held") +
                      (effect.Component == nullptr ? " missing" : ""));
  }
  EXPECT_EQ(effects,
            (std::vector<std::string>{"CanSave btSave held", "CanSave btGone held missing",
                                      "CanSee pnlSecret applies", "CanSee btSave applies"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"CanSave", "CanSee"}));  // once per policy
}

struct Outcome {
  const char* Name;
  uint8_t First;
  uint8_t Second;
  uint8_t Winner;
  const char* Seen;  // what the winner does
};

class PolicyOutcomes : public ::testing::TestWithParam<Outcome> {};

TEST_P(PolicyOutcomes, TheTypeAPersonSeesWinsWhicheverComesFirst) {
  const Outcome& row = GetParam();
  EXPECT_EQ(WinningPolicyType(row.First, row.Second), row.Winner);
  EXPECT_EQ(WinningPolicyType(row.Second, row.First), row.Winner);
  EXPECT_EQ(PolicyOutcome(row.Winner), row.Seen);
}

INSTANTIATE_TEST_SUITE_P(
    Types, PolicyOutcomes,
    ::testing::Values(
        Outcome{"HiddenOverDisabled", kPolicyEnable, kPolicyShow, kPolicyShow, "hidden"},
        Outcome{"DisabledOverReadOnly", kPolicyReadOnly, kPolicyEnable, kPolicyEnable, "disabled"},
        Outcome{"ReadOnlyOverCustom", kPolicyCustom, kPolicyReadOnly, kPolicyReadOnly, "read-only"},
        Outcome{"CustomOverAnUnknownType", 9, kPolicyCustom, kPolicyCustom, "left to the host"},
        Outcome{"UnknownAlone", 9, 9, 9, "type 9"}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace core::testing
