// Data-aware controls: they show the current record, write submitted values only while the data
// set edits or inserts and never change its state, keep passwords out of the page, and map check
// boxes onto Boolean, text and integer columns.
#include "platform/db/MemDataSet.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

using db::TDataSetState;
using db::TFieldType;

class DataControls : public WebTest {
 protected:
  DataControls() {
    App.SetMainFormClass<TDataForm>();
    Users.GetFieldDefs().Add("UserName", TFieldType::ftString);
    Users.GetFieldDefs().Add("Password", TFieldType::ftString);
    Users.GetFieldDefs().Add("AccessCount", TFieldType::ftInteger);
    Users.GetFieldDefs().Add("Enabled", TFieldType::ftBoolean);
    Users.GetFieldDefs().Add("EnabledText", TFieldType::ftString);
    Users.GetFieldDefs().Add("EnabledNumber", TFieldType::ftInteger);
    Users.Open();
    Users.Append();
    Field("UserName").SetAsString("ann");
    Field("Password").SetAsString("stored-hash");
    Field("AccessCount").SetAsInteger(3);
    Field("Enabled").SetAsBoolean(true);
    Field("EnabledText").SetAsString("T");
    Field("EnabledNumber").SetAsInteger(1);
    Users.Post();
  }

  db::TField& Field(const char* name) { return *Users.FieldByName(name); }
  TDataForm& Form() { return Browser.ActiveFormAs<TDataForm>(); }

  // Opens the page with the form bound to the users and the data set in `state`.
  void OpenIn(TDataSetState state) {
    Browser.Open();
    Form().dsUsers->SetDataSet(&Users);
    if (state == TDataSetState::dsEdit) {
      Users.Edit();
    } else if (state == TDataSetState::dsInsert) {
      Users.Append();
    }
    Browser.Open();
  }

  db::TMemDataSet Users{nullptr};
};

TEST_F(DataControls, ShowTheCurrentRecordButNeverThePassword) {
  OpenIn(TDataSetState::dsBrowse);
  EXPECT_EQ(Browser.Page().FindById("edUserName")->Get("value"), "ann");
  EXPECT_EQ(Browser.Page().ElementText("lbAccessCount"), "3");
  EXPECT_TRUE(Browser.Page().ElementHtml("cbEnabled").find(" checked") != std::string::npos);
  EXPECT_EQ(Browser.Html().find("stored-hash"), std::string::npos);
}

TEST_F(DataControls, WhileBrowsingTheyTakeNoInput) {
  OpenIn(TDataSetState::dsBrowse);
  EXPECT_THROW(Browser.Type("edUserName", "bob"), web::testing::THarnessError);
  EXPECT_THROW(Browser.SetChecked("cbEnabled", false), web::testing::THarnessError);
  TFormFields forged = Browser.PageFields();
  forged.emplace_back("edUserName", "bob");
  Browser.Post(forged);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::ValueNotEditable);
  // A post-back without the boxes must not uncheck them either.
  Browser.Click("btOK");
  EXPECT_EQ(Field("UserName").GetAsString(), "ann");
  EXPECT_TRUE(Field("Enabled").GetAsBoolean());
  EXPECT_EQ(Users.GetState(), TDataSetState::dsBrowse);
}

class WritingStates : public DataControls, public ::testing::WithParamInterface<TDataSetState> {};

TEST_P(WritingStates, WriteTheEnteredValuesAndLeaveTheStateAlone) {
  OpenIn(GetParam());
  Browser.Type("edUserName", "bob");
  Browser.Type("edCount", "7");
  Browser.SetChecked("cbEnabled", true);
  Browser.SetChecked("cbEnabled", false);
  Browser.Click("btOK");
  ASSERT_EQ(Browser.LastRefusal(), Refusal::None);
  EXPECT_EQ(Form().Clicks, 1);
  EXPECT_EQ(Users.GetState(), GetParam());
  EXPECT_EQ(Field("UserName").GetAsString(), "bob");
  EXPECT_EQ(Form().edUserName->GetText(), "bob");
  EXPECT_EQ(Field("AccessCount").GetAsInteger(), 7);
  EXPECT_FALSE(Field("Enabled").GetAsBoolean());
  Users.Post();
  EXPECT_EQ(Users.GetRecordCount(), GetParam() == TDataSetState::dsInsert ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, WritingStates,
                         ::testing::Values(TDataSetState::dsEdit, TDataSetState::dsInsert),
                         [](const auto& row) {
                           return row.param == TDataSetState::dsEdit ? "Edit" : "Insert";
                         });

TEST_F(DataControls, AnEmptyPasswordBoxKeepsTheStoredPassword) {
  OpenIn(TDataSetState::dsEdit);
  EXPECT_EQ(Browser.Page().FindById("edPassword")->Get("type"), "password");
  Browser.Click("btOK");  // the box went back empty
  EXPECT_EQ(Field("Password").GetAsString(), "stored-hash");
  Browser.Type("edPassword", "new secret");
  Browser.Click("btOK");
  EXPECT_EQ(Field("Password").GetAsString(), "new secret");
  EXPECT_EQ(Browser.Html().find("new secret"), std::string::npos);
  EXPECT_EQ(Browser.Html().find("stored-hash"), std::string::npos);
}

TEST_F(DataControls, AValueTheColumnRefusesIsShownAndTheRecordStaysInEdit) {
  OpenIn(TDataSetState::dsEdit);
  Browser.Type("edCount", "many");
  Browser.Click("btOK");
  EXPECT_NE(Browser.ErrorMessage().find("AccessCount"), std::string::npos)
      << Browser.ErrorMessage();
  EXPECT_EQ(Form().Clicks, 0);  // the handler does not run on values that failed
  EXPECT_EQ(Users.GetState(), TDataSetState::dsEdit);
  EXPECT_EQ(Field("AccessCount").GetAsInteger(), 3);
  Browser.Type("edCount", "4");
  Browser.Click("btOK");
  EXPECT_EQ(Form().Clicks, 1);
  EXPECT_EQ(Field("AccessCount").GetAsInteger(), 4);
}

struct CheckRow {
  const char* Name;
  const char* Column;
  rtl::Variant Stored;
  bool ReadsChecked;
  bool SetTo;
  std::string Written;  // the column as text afterwards
};

class CheckBoxColumns : public DataControls, public ::testing::WithParamInterface<CheckRow> {};

TEST_P(CheckBoxColumns, MapCheckedAndUncheckedOntoTheColumnType) {
  Users.Edit();
  Field(GetParam().Column).SetAsVariant(GetParam().Stored);
  Users.Post();
  OpenIn(TDataSetState::dsEdit);
  const std::string box = GetParam().Column == std::string("Enabled")       ? "cbEnabled"
                          : GetParam().Column == std::string("EnabledText") ? "cbText"
                                                                            : "cbNumber";
  EXPECT_EQ(Browser.Page().ElementHtml(box).find(" checked") != std::string::npos,
            GetParam().ReadsChecked);
  Browser.SetChecked(box, GetParam().SetTo);
  Browser.Click("btOK");
  EXPECT_EQ(Field(GetParam().Column).GetAsString(), GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckBoxColumns,
    ::testing::Values(CheckRow{"BooleanOff", "Enabled", true, true, false, "False"},
                      CheckRow{"BooleanOn", "Enabled", false, false, true, "True"},
                      CheckRow{"TextFromT", "EnabledText", "T", true, false, "false"},
                      CheckRow{"TextYes", "EnabledText", "yes", true, true, "true"},
                      CheckRow{"TextFalse", "EnabledText", "false", false, true, "true"},
                      CheckRow{"TextNull", "EnabledText", rtl::Variant::Null(), false, false,
                               "false"},
                      CheckRow{"IntegerOne", "EnabledNumber", 1, true, false, "0"},
                      CheckRow{"IntegerZero", "EnabledNumber", 0, false, true, "1"}),
    RowName());

TEST_F(DataControls, AnUnboundBoxKeepsItsOwnState) {
  OpenIn(TDataSetState::dsBrowse);
  Browser.SetChecked("cbPlain", true);
  Browser.Click("btOK");
  EXPECT_TRUE(Form().cbPlain->GetChecked());
  Browser.Click("btOK");  // rendered checked, submitted checked
  EXPECT_TRUE(Form().cbPlain->GetChecked());
  Browser.SetChecked("cbPlain", false);
  Browser.Click("btOK");
  EXPECT_FALSE(Form().cbPlain->GetChecked());
}

TEST_F(DataControls, ForgetTheirDataSourceWhenItGoesAway) {
  OpenIn(TDataSetState::dsBrowse);
  TDataForm& form = Form();
  delete form.dsUsers;
  EXPECT_EQ(form.edUserName->GetDataSource(), nullptr);
  EXPECT_EQ(form.cbEnabled->GetDataSource(), nullptr);
  EXPECT_EQ(form.lbAccessCount->GetDataSource(), nullptr);
  Browser.Open();
  Browser.Type("edUserName", "free");  // a plain edit now
  Browser.Click("btOK");
  EXPECT_EQ(form.edUserName->GetText(), "free");
  EXPECT_EQ(Field("UserName").GetAsString(), "ann");
}

}  // namespace
}  // namespace web::tests
