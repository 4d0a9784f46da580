// The user and group editors in the browser: opened on top of the host form over an in-memory
// store, their controls bound (the user editor by the administration page's own binding) and
// their data set put into insert or edit mode as the page does it, then driven by typing and
// clicking.
#include <optional>

#include "core/Passwords.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/Strings.h"
#include "security_dialog/tests/HostForm.h"
#include "security_dialog/uIWEditGroupForm.h"
#include "security_dialog/uIWEditUserForm.h"

namespace secdlg::testing {
namespace {

// What the administration page's refresh would receive, and a store that refuses records.
class ChangeRecorder : public rtl::TObject {
 public:
  struct Change {
    rtl::TObject* Sender;
    std::string Name;
  };

  void Changed(rtl::TObject* Sender, std::string Name) {
    Changes.push_back({Sender, std::move(Name)});
  }
  void RefusePost(db::TDataSet*) { throw rtl::Exception("The store refuses this record"); }

  std::vector<Change> Changes;
};

struct UserEditorKind {
  using Form = TIWEditUserForm;
  static constexpr const char* kName = "User";
  static constexpr const char* kTitle = "Edit User";
  static constexpr const char* kPicture = "/files/user.gif";
  static constexpr const char* kNameBox = "edUserName";
  static constexpr const char* kExisting = "alice";

  static core::TzylBindary& Bindary(core::TzylSecurityManager& manager) {
    return *manager.GetUserBindary();
  }
  static const std::string& NameColumn(core::TzylSecurityManager& manager) {
    return manager.GetUserBindary()->GetUserNameField();
  }
  // As Add User and Edit User bind it.
  static void Bind(Form& editor, core::TzylSecurityManager& manager) {
    BindUserEditor(editor, *manager.GetUserBindary());
  }
};

struct GroupEditorKind {
  using Form = TIWEditGroupForm;
  static constexpr const char* kName = "Group";
  static constexpr const char* kTitle = "Edit Group";
  static constexpr const char* kPicture = "/files/groups.gif";
  static constexpr const char* kNameBox = "edGroupName";
  static constexpr const char* kExisting = "staff";

  static core::TzylBindary& Bindary(core::TzylSecurityManager& manager) {
    return *manager.GetGroupBindary();
  }
  static const std::string& NameColumn(core::TzylSecurityManager& manager) {
    return manager.GetGroupBindary()->GetGroupNameField();
  }
  // As Add Group and Edit Group bind it.
  static void Bind(Form& editor, core::TzylSecurityManager& manager) {
    BindGroupEditor(editor, *manager.GetGroupBindary());
  }
};

// The host form below, one user and one group in the store, and the editor of `Kind` opened on
// top: adding (a new record appended) or editing an existing record.
template <class Kind>
class Editors : public DialogTest {
 protected:
  using Form = typename Kind::Form;

  Editors() {
    Manager().WatchPosts();
    Rows().AddUser(UserEditorKind::kExisting);
    Rows().AddGroup(GroupEditorKind::kExisting);
  }

  core::TzylSecurityManager& Manager() { return *Host().Manager; }
  db::TDataSet& Table() { return *Kind::Bindary(Manager()).GetDataSet(); }
  bool Holds(const std::string& name) {
    return Table().Locate(Kind::NameColumn(Manager()), rtl::Variant(name), {});
  }

  // Opens the editor on a new record, or on `existing` in edit mode, and loads its page.
  Form& Open(const std::optional<std::string>& existing = std::nullopt) {
    web::Session& session = Browser.GetSession();
    std::unique_ptr<Form> editor = session.CreateForm<Form>();
    Kind::Bind(*editor, Manager());
    editor->SetOnChange(TzylUserEvent(&Recorder, &ChangeRecorder::Changed));
    if (existing) {
      EXPECT_TRUE(Kind::Bindary(Manager()).LocateKey(rtl::Variant(*existing)));
      Table().Edit();
    } else {
      Table().Append();
    }
    Form* shown = session.Show(std::move(editor));
    Browser.Open();
    return *shown;
  }

  bool HostIsActive() const { return dynamic_cast<THostForm*>(&Browser.ActiveForm()) != nullptr; }

  ChangeRecorder Recorder;
};

struct KindName {
  template <class Kind>
  static std::string GetName(int) {
    return Kind::kName;
  }
};

using EditorKinds = ::testing::Types<UserEditorKind, GroupEditorKind>;
TYPED_TEST_SUITE(Editors, EditorKinds, KindName);

TYPED_TEST(Editors, ShowTheirTitleAndPictureInTheHeaderBandAlsoWhenAdding) {
  for (const bool adding : {true, false}) {
    SCOPED_TRACE(adding ? "adding" : "editing");
    auto& editor = adding ? this->Open() : this->Open(TypeParam::kExisting);
    EXPECT_EQ(editor.lbFormPolicy->GetCaption(), TypeParam::kTitle);
    EXPECT_EQ(this->Browser.Page().ElementText("lbFormPolicy"), TypeParam::kTitle);
    EXPECT_EQ(editor.IWImageFile1->GetURL(), TypeParam::kPicture);
    EXPECT_EQ(editor.IWImageFile1->GetParent(), editor.IWRegion2);
    EXPECT_EQ(editor.lbFormPolicy->GetParent(), editor.IWRegion2);
    EXPECT_EQ(editor.IWRegion2->GetHeight(), 25);
    EXPECT_EQ(editor.IWRegion2->GetColor(), 16311509);
    EXPECT_EQ(editor.IWRegion2->GetWidth(), editor.IWRegion1->GetWidth());
    EXPECT_EQ(editor.IWRegion1->GetTop(), editor.IWRegion2->GetTop() + 25);
    EXPECT_EQ(editor.IWRegion2->GetBorderWidth(), 1);
    EXPECT_EQ(editor.IWRegion1->GetBorderWidth(), 1);
    EXPECT_TRUE(editor.lbFormPolicy->GetFont().GetBold());
    EXPECT_EQ(editor.lbFormPolicy->GetFont().GetName(), "Tahoma");
    EXPECT_EQ(editor.lbFormPolicy->GetFont().GetSize(), 10);
    this->Browser.Click("btCancel");
  }
}

TYPED_TEST(Editors, OkPostsTheNewRecordAndReportsTheTypedName) {
  auto* editor = &this->Open();
  this->Browser.Type(TypeParam::kNameBox, "newcomer");
  this->Browser.Click("cbOK");
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_EQ(this->Table().GetState(), db::TDataSetState::dsBrowse);
  EXPECT_TRUE(this->Holds("newcomer"));
  ASSERT_EQ(this->Recorder.Changes.size(), 1u);
  EXPECT_EQ(this->Recorder.Changes[0].Sender, editor);
  EXPECT_EQ(this->Recorder.Changes[0].Name, "newcomer");
}

TYPED_TEST(Editors, OpenWithTheFocusInTheNameBoxWhereEnterPressesOk) {
  this->Open();
  EXPECT_TRUE(this->Browser.Page().FindById(TypeParam::kNameBox)->Has("autofocus"));
  this->Browser.Type(TypeParam::kNameBox, "newcomer");
  this->Browser.PressEnter(TypeParam::kNameBox);
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_TRUE(this->Holds("newcomer"));
  ASSERT_EQ(this->Recorder.Changes.size(), 1u);
  EXPECT_EQ(this->Recorder.Changes[0].Name, "newcomer");
}

TYPED_TEST(Editors, OkAfterARenameReportsTheNewName) {
  const int records = this->Table().GetRecordCount();
  this->Open(TypeParam::kExisting);
  EXPECT_EQ(this->Browser.FieldValue(TypeParam::kNameBox), TypeParam::kExisting);
  this->Browser.Type(TypeParam::kNameBox, "renamed");
  this->Browser.Click("cbOK");
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_EQ(this->Table().GetRecordCount(), records);
  EXPECT_TRUE(this->Holds("renamed"));
  EXPECT_FALSE(this->Holds(TypeParam::kExisting));
  ASSERT_EQ(this->Recorder.Changes.size(), 1u);
  EXPECT_EQ(this->Recorder.Changes[0].Name, "renamed");
}

TYPED_TEST(Editors, CancelDiscardsTheAppendedRecordAndReportsNothing) {
  const int records = this->Table().GetRecordCount();
  this->Open();
  this->Browser.Type(TypeParam::kNameBox, "newcomer");
  this->Browser.Click("btCancel");
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_EQ(this->Table().GetState(), db::TDataSetState::dsBrowse);
  EXPECT_EQ(this->Table().GetRecordCount(), records);
  EXPECT_FALSE(this->Holds("newcomer"));
  EXPECT_TRUE(this->Recorder.Changes.empty());
}

TYPED_TEST(Editors, CancelLeavesAnEditedRecordAsItWasStored) {
  this->Open(TypeParam::kExisting);
  this->Browser.Type(TypeParam::kNameBox, "renamed");
  this->Browser.Click("btCancel");
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_TRUE(this->Holds(TypeParam::kExisting));
  EXPECT_FALSE(this->Holds("renamed"));
  EXPECT_TRUE(this->Recorder.Changes.empty());
}

TYPED_TEST(Editors, WithoutOnChangeOkStillPostsAndCloses) {
  this->Open().SetOnChange({});
  this->Browser.Type(TypeParam::kNameBox, "newcomer");
  this->Browser.Click("cbOK");
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_TRUE(this->Holds("newcomer"));
  EXPECT_TRUE(this->Recorder.Changes.empty());
}

TYPED_TEST(Editors, APostTheStoreRefusesLeavesTheEditorOpenWithTheRecordAsEntered) {
  this->Table().SetBeforePost(
      db::TDataSetNotifyEvent(&this->Recorder, &ChangeRecorder::RefusePost));
  auto* editor = &this->Open();
  this->Browser.Type(TypeParam::kNameBox, "newcomer");
  this->Browser.Click("cbOK");
  EXPECT_EQ(this->Browser.ErrorMessage(), "The store refuses this record");
  EXPECT_EQ(&this->Browser.ActiveForm(), editor);
  EXPECT_EQ(this->Table().GetState(), db::TDataSetState::dsInsert);
  EXPECT_EQ(this->Table().FieldByName(TypeParam::NameColumn(this->Manager()))->GetAsString(),
            "newcomer");
  EXPECT_TRUE(this->Recorder.Changes.empty());

  this->Browser.Click("btCancel");  // the administrator gives up
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_FALSE(this->Holds("newcomer"));
}

TYPED_TEST(Editors, ANameTheStoreRefusesIsShownAsItsSentence) {
  const std::string duplicate = "A " + rtl::LowerCase(TypeParam::kName) + " named " +
                                TypeParam::kExisting + " already exists.";
  const std::pair<std::string, std::string> refusals[] = {
      {"", std::string(TypeParam::kName) + " name must not be empty."},
      {std::string(TypeParam::kExisting) + " ",
       std::string(TypeParam::kName) + " name must not start or end with a space."},
      {TypeParam::kExisting, duplicate}};
  auto* editor = &this->Open();
  for (const auto& [typed, sentence] : refusals) {
    SCOPED_TRACE(typed);
    this->Browser.Type(TypeParam::kNameBox, typed);
    this->Browser.Click("cbOK");
    EXPECT_EQ(this->Browser.ErrorMessage(), sentence);
    EXPECT_EQ(&this->Browser.ActiveForm(), editor);
  }
  EXPECT_TRUE(this->Recorder.Changes.empty());
  this->Browser.Type(TypeParam::kNameBox, "newcomer");
  this->Browser.Click("cbOK");
  EXPECT_TRUE(this->HostIsActive());
  EXPECT_TRUE(this->Holds("newcomer"));
}

// --- The user editor's own boxes

class UserEditor : public Editors<UserEditorKind> {
 protected:
  static constexpr const char* kStored = "stored secret";

  UserEditor() {
    EXPECT_TRUE(Manager().GetUserBindary()->LocateKey(rtl::Variant(UserEditorKind::kExisting)));
    Table().Edit();
    Password().SetAsString(kStored);
    Table().Post();  // the manager stores its hash
    FStoredHash = Password().GetAsString();
  }

  db::TField& Password() {
    return *Table().FieldByName(Manager().GetUserBindary()->GetPasswordField());
  }
  // The stored password column of the existing user, read from the store, not the edit buffer.
  std::string StoredPasswordColumn() {
    EXPECT_TRUE(Manager().GetUserBindary()->LocateKey(rtl::Variant(UserEditorKind::kExisting)));
    return Password().GetAsString();
  }
  const std::string& StoredHash() const { return FStoredHash; }

 private:
  std::string FStoredHash;
};

TEST_F(UserEditor, MasksBothPasswordBoxesAndNeverSendsTheStoredPassword) {
  ASSERT_TRUE(core::VerifyPassword(StoredHash(), kStored));
  Open(UserEditorKind::kExisting);
  for (const char* box : {"edPassword", "edVerify"}) {
    const web::testing::THtmlTag* tag = Browser.Page().FindById(box);
    ASSERT_NE(tag, nullptr) << box;
    EXPECT_EQ(tag->Get("type"), "password") << box;
    EXPECT_EQ(Browser.FieldValue(box), "") << box;
  }
  EXPECT_EQ(Browser.Html().find(StoredHash()), std::string::npos);
}

TEST_F(UserEditor, AnEmptyPasswordBoxKeepsTheStoredPassword) {
  Open(UserEditorKind::kExisting);
  Browser.Type("edFullName", "Alice Liddell");
  Browser.Click("cbOK");
  EXPECT_TRUE(HostIsActive());
  EXPECT_EQ(StoredPasswordColumn(), StoredHash());
  EXPECT_EQ(Table().FieldByName(Manager().GetUserBindary()->GetFullNameField())->GetAsString(),
            "Alice Liddell");
}

TEST_F(UserEditor, APasswordTheVerifyBoxRepeatsIsStoredHashed) {
  Open(UserEditorKind::kExisting);
  Browser.Type("edPassword", core::testing::kGoodPassword);
  Browser.Type("edVerify", core::testing::kGoodPassword);
  Browser.Click("cbOK");
  EXPECT_TRUE(HostIsActive());
  const std::string stored = StoredPasswordColumn();
  EXPECT_NE(stored, core::testing::kGoodPassword);
  EXPECT_TRUE(core::VerifyPassword(stored, core::testing::kGoodPassword));
  ASSERT_EQ(Recorder.Changes.size(), 1u);
}

TEST_F(UserEditor, APasswordTheStoreRefusesKeepsTheEditorOpenOnTheNewRecord) {
  auto* editor = &Open();
  const std::string tooLong(core::kMaxPasswordBytes + 1, 'x');
  Browser.Type("edUserName", "dave");
  Browser.Type("edPassword", tooLong);
  Browser.Type("edVerify", tooLong);
  Browser.Click("cbOK");
  EXPECT_EQ(Browser.ErrorMessage(), "The password is too long (at most 1024 bytes)");
  EXPECT_EQ(&Browser.ActiveForm(), editor);
  EXPECT_EQ(Table().GetState(), db::TDataSetState::dsInsert);
  EXPECT_TRUE(Recorder.Changes.empty());

  Browser.Click("btCancel");
  EXPECT_FALSE(Holds("dave"));
}

TEST_F(UserEditor, APasswordTheRulesRefuseIsShownAsItsRuleAndNothingIsStored) {
  const std::pair<const char*, const char*> refusals[] = {
      {"Tr0ub4dor&3", "The password must be at least 12 characters long."},
      {"alice-Kq8v-Lm2x", "The password must not contain the user name."},
      {"Liddell-Kq8v-Lm2x", "The password must not contain a word of the full name."},
      {"thunderstorms", "The password must not be based on a dictionary word or a simple pattern."},
  };
  auto* editor = &Open(UserEditorKind::kExisting);
  Browser.Type("edFullName", "Alice Liddell");
  for (const auto& [typed, rule] : refusals) {
    SCOPED_TRACE(typed);
    Browser.Type("edPassword", typed);
    Browser.Type("edVerify", typed);
    Browser.Click("cbOK");
    EXPECT_EQ(Browser.ErrorMessage(), rule);
    EXPECT_EQ(&Browser.ActiveForm(), editor);
    EXPECT_EQ(Table().GetState(), db::TDataSetState::dsEdit);
  }
  Browser.Click("btCancel");
  EXPECT_EQ(StoredPasswordColumn(), StoredHash());
  EXPECT_TRUE(Recorder.Changes.empty());
}

struct VerifyRow {
  const char* Name;
  const char* Password;
  const char* Verify;
};

class MismatchedVerify : public UserEditor, public ::testing::WithParamInterface<VerifyRow> {};

TEST_P(MismatchedVerify, IsRefusedOnTheEditorAndNothingTypedIsKept) {
  auto* editor = &Open(UserEditorKind::kExisting);
  Browser.Type("edFullName", "Alice Liddell");
  Browser.Type("edPassword", GetParam().Password);
  Browser.Type("edVerify", GetParam().Verify);
  Browser.Click("cbOK");
  EXPECT_EQ(Browser.ErrorMessage(), "The passwords do not match.");
  EXPECT_EQ(&Browser.ActiveForm(), editor);
  EXPECT_EQ(Table().GetState(), db::TDataSetState::dsEdit);
  EXPECT_EQ(Password().GetAsString(), StoredHash());  // the typed password was taken back
  EXPECT_TRUE(Recorder.Changes.empty());

  // Both boxes left empty now: the rest is posted, the password stays what it was.
  Browser.Click("cbOK");
  EXPECT_TRUE(HostIsActive());
  EXPECT_EQ(StoredPasswordColumn(), StoredHash());
  EXPECT_EQ(Table().FieldByName(Manager().GetUserBindary()->GetFullNameField())->GetAsString(),
            "Alice Liddell");
  EXPECT_EQ(Recorder.Changes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, MismatchedVerify,
                         ::testing::Values(VerifyRow{"DifferentWords", "first", "second"},
                                           VerifyRow{"CaseDiffers", "Secret", "secret"},
                                           VerifyRow{"VerifyLeftEmpty", "first", ""},
                                           VerifyRow{"OnlyVerifyTyped", "", "second"}),
                         [](const auto& row) { return std::string(row.param.Name); });

// The enabled box on enabled columns of each type, in a users table of its own.
struct EnabledRow {
  const char* Name;
  db::TFieldType Type;
  rtl::Variant Checked;
  rtl::Variant Unchecked;
};

class EnabledColumn : public Editors<UserEditorKind>,
                      public ::testing::WithParamInterface<EnabledRow> {
 protected:
  EnabledColumn() : Users(new db::TMemDataSet(&Host())) {
    Users->GetFieldDefs().Add("name", db::TFieldType::ftString);
    Users->GetFieldDefs().Add("enabled", GetParam().Type);
    Users->Open();
  }

  // An editor bound to the two columns, on the record the caller put into insert or edit mode.
  void OpenBoundEditor() {
    web::Session& session = Browser.GetSession();
    std::unique_ptr<TIWEditUserForm> editor = session.CreateForm<TIWEditUserForm>();
    editor->edUserName->SetDataField("name");
    editor->cbEnabled->SetDataField("enabled");
    editor->dsUsers->SetDataSet(Users);
    editor->SecurityManager = &Manager();
    session.Show(std::move(editor));
    Browser.Open();
  }
  rtl::Variant EnabledOf(const std::string& name) {
    EXPECT_TRUE(Users->Locate("name", rtl::Variant(name), {}));
    return Users->FieldByName("enabled")->GetAsVariant();
  }

  db::TMemDataSet* Users;  // owned by the host form
};

TEST_P(EnabledColumn, StoresTheCheckedAndUncheckedValueOfTheColumnsType) {
  for (const bool checked : {true, false}) {
    const std::string name = checked ? "on" : "off";
    Users->Append();
    OpenBoundEditor();
    Browser.Type("edUserName", name);
    Browser.SetChecked("cbEnabled", checked);
    Browser.Click("cbOK");
    EXPECT_TRUE(HostIsActive());
    EXPECT_EQ(EnabledOf(name), checked ? GetParam().Checked : GetParam().Unchecked) << name;
  }
}

TEST_P(EnabledColumn, ShowsTheStoredValue) {
  for (const bool checked : {true, false}) {
    Users->Append();
    Users->FieldByName("name")->SetAsString("stored");
    Users->FieldByName("enabled")->SetAsVariant(checked ? GetParam().Checked
                                                        : GetParam().Unchecked);
    Users->Post();
    Users->Edit();
    OpenBoundEditor();
    EXPECT_EQ(Browser.FieldValue("cbEnabled"), checked ? "on" : "") << checked;
    Browser.Click("btCancel");
    Users->Delete();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EnabledColumn,
                         ::testing::Values(EnabledRow{"Boolean", db::TFieldType::ftBoolean,
                                                      rtl::Variant(true), rtl::Variant(false)},
                                           EnabledRow{"Text", db::TFieldType::ftString,
                                                      rtl::Variant("T"), rtl::Variant("F")},
                                           EnabledRow{"Integer", db::TFieldType::ftInteger,
                                                      rtl::Variant(int64_t{1}),
                                                      rtl::Variant(int64_t{0})}),
                         [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace secdlg::testing
