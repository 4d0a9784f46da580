// The designer host on the sample form: the palette with its bitmaps, the Object Inspector's view
// through the registered editors, setting and saving with the modified mark exactly where an
// editor sets it, the version's about box, and a saved file that reads back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/designer/DesignerHost.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/desktop/Presenter.h"
#include "platform/rtl/Streaming.h"

#ifndef IWSEC_SAMPLE_FORM
#error "the build gives the sample form's path"
#endif

namespace designer {
namespace {

class DesignerHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = std::filesystem::temp_directory_path() /
              ("designer_host_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
    FForm = (FFolder / "documents.form").string();
    std::filesystem::copy_file(IWSEC_SAMPLE_FORM, FForm);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  // Runs commands and returns what they wrote.
  std::string Run(TDesignerHost& host, std::initializer_list<std::string> lines) {
    FOut.str("");
    for (const std::string& line : lines) {
      EXPECT_TRUE(host.Execute(line)) << line;
    }
    return FOut.str();
  }

  // Opens the sample form with its connection on a database in the test's folder, which gets
  // the sample store.
  void OpenWithSampleStore(TDesignerHost& host) {
    const std::string out =
        Run(host, {"open " + FForm, "set Store DatabaseName " + Database(), "sample-store Store"});
    EXPECT_TRUE(Has(out, "Store now holds a store with sample users, groups and permissions"))
        << out;
  }
  std::string Database() const { return (FFolder / "documents.db").string(); }

  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  std::filesystem::path FFolder;
  std::string FForm;
  std::ostringstream FOut;
};

TEST_F(DesignerHostTest, ListsThePaletteWithItsBitmaps) {
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  const std::string palette = Run(host, {"palette"});
  EXPECT_EQ(palette,
            "Varnik IW Security\n"
            "  TzylIWSecurityDlg  bitmap TZYLIWSECURITYDLG 24x24\n"
            "  TzylIWFormPolicyDlg  bitmap TZYLIWFORMPOLICYDLG 24x24\n"
            "  TzylIWChangePasswordDlg  bitmap TZYLIWCHANGEPASSWORDDLG 24x24\n");
}

TEST_F(DesignerHostTest, ShowsTheManagerAsTheObjectInspectorDoes) {
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  const std::string opened = Run(host, {"open " + FForm});
  EXPECT_EQ(opened, "opened DocumentsForm: TDocumentsForm with 21 components\n");
  const std::string shown = Run(host, {"properties SecurityManager1"});
  for (const char* line :
       {"Name = SecurityManager1  [revertable]  TComponentNameProperty\n",
        "UserBindary = (TzylUserBindary)  [subproperties readonly]  TClassProperty\n",
        "  DataSource = dsUsers  [valuelist multiselect sortlist revertable]  TComponentProperty\n",
        "  UserNameField = username  [valuelist multiselect sortlist]  TzylDataFieldProperty\n",
        "  UserPermissions = (TzylUserAccessBindary)  [subproperties readonly]  TClassProperty\n",
        "    PermissionField = permission  [valuelist multiselect sortlist]  "
        "TzylDataFieldProperty\n",
        "  GroupMembershipBindary = (TzylGroupMembershipBindary)  [subproperties readonly]",
        "  PermissionField = name  [multiselect revertable]  TStringProperty\n",
        "Version = 2.4.2.2  [dialog multiselect revertable]  TVersionEditor\n"}) {
    EXPECT_TRUE(Has(shown, line)) << line << "\nin\n" << shown;
  }
  EXPECT_EQ(Run(host, {"values SecurityManager1 GroupBindary.DataSource"}),
            "dsGroupGrants\ndsGroups\ndsMemberships\ndsPermissions\ndsUserGrants\ndsUsers\n");
}

TEST_F(DesignerHostTest, ModifiedExactlyWhenAnEditorSaysSo) {
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  struct Step {
    std::string Command;
    bool Modified;
  };
  const Step steps[] = {
      {"open " + FForm, false},
      {"properties FormPolicy1", false},
      {"set SecurityManager1 Version 9.9", false},
      {"set edDocument Width wide", false},
      {"set SecurityManager1 UserBindary.UserNameField login", true},
      {"save", false},
      {"set btSave OnClick", true},
      {"open " + FForm, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Command);
    Run(host, {step.Command});
    EXPECT_EQ(host.IsModified(), step.Modified) << FOut.str();
  }
  EXPECT_TRUE(Has(Run(host, {"set edDocument Width wide"}), "error: 'wide' is not a valid"));
}

TEST_F(DesignerHostTest, SavedFormReadsBackWithItsChanges) {
  {
    TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
    const std::string out =
        Run(host, {"open " + FForm, "set SecurityManager1 UserBindary.UserNameField login",
                   "set btSave Caption Store", "save"});
    EXPECT_TRUE(Has(out, "saved " + FForm)) << out;
  }
  std::ifstream in(FForm);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(Has(text.str(), "object DocumentsForm: TDocumentsForm\n"));
  EXPECT_TRUE(Has(text.str(), "OnClick = btSaveClick")) << "handler names are kept";
  EXPECT_TRUE(Has(text.str(), "OnCreate = DocumentsFormCreate"));
  TDesignerHost again(FOut, IWSEC_PACKAGE_MODULE);
  Run(again, {"open " + FForm});
  EXPECT_TRUE(Has(Run(again, {"properties SecurityManager1"}),
                  "  UserNameField = login  [valuelist multiselect sortlist]  "
                  "TzylDataFieldProperty\n"));
  EXPECT_TRUE(Has(Run(again, {"properties btSave"}), "Caption = Store"));
  EXPECT_FALSE(again.IsModified());
}

TEST_F(DesignerHostTest, VersionDialogShowsTheAboutBox) {
  std::ostringstream drawing;
  desktop::TScriptedPresenter presenter(std::vector<std::string>{"click btnOK"}, &drawing);
  const desktop::TPresenterScope scope(presenter);
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  const std::string out = Run(host, {"open " + FForm, "dialog SecurityManager1 Version"});
  EXPECT_TRUE(Has(out, "DocumentsForm has no changes")) << out;
  EXPECT_EQ(presenter.ShownForms(), std::vector<std::string>{"About Varnik IW Security Dialogs"});
  EXPECT_TRUE(Has(drawing.str(), "Varnik IW Security Dialogs 2.4.2.2"));
  EXPECT_TRUE(
      Has(Run(host, {"dialog SecurityManager1 Tag"}), "error: SecurityManager1.Tag has no dialog"));
}

TEST_F(DesignerHostTest, PermissionsEditorGrantsOnTheSampleStore) {
  std::ostringstream drawing;
  desktop::TScriptedPresenter presenter(
      std::vector<std::string>{"select tvUsers carol", "select tvPermissions Publish documents",
                               "click btGrantUser", "click btClose", "click btClose"},
      &drawing);
  const desktop::TPresenterScope scope(presenter);
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  OpenWithSampleStore(host);
  EXPECT_EQ(Run(host, {"verbs SecurityManager1"}), "0: Edit Permissions...\n");
  EXPECT_TRUE(Has(Run(host, {"save", "verb SecurityManager1 0"}), "has changes to save"));
  EXPECT_TRUE(Has(drawing.str(), "+- Permissions")) << drawing.str();
  EXPECT_TRUE(Has(drawing.str(), "- Editors")) << drawing.str();
  EXPECT_TRUE(Has(Run(host, {"save", "edit SecurityManager1"}), "DocumentsForm has no changes"))
      << "the double-click marks nothing";
  EXPECT_EQ(presenter.ShownForms(), (std::vector<std::string>{"Permissions", "Permissions"}));

  db::TSQLiteConnection store(nullptr);
  store.SetDatabaseName(Database());
  const db::TRows grants =
      store.Query(R"(SELECT "permission" FROM "user_grants" WHERE "username" = ?1)", {"carol"});
  ASSERT_EQ(grants.size(), 1U);
  EXPECT_EQ(grants[0][0].AsString(), "Publish documents");

  EXPECT_TRUE(Has(
      Run(host, {"set SecurityManager1 PermissionBindary.DataSource", "verb SecurityManager1 0"}),
      "error: You must specify a DataSource for the SecurityManager's "
      "PermissionBindary.\n"));
  EXPECT_TRUE(Has(Run(host, {"sample-store Store"}), "holds the store's tables already"));
  EXPECT_TRUE(Has(Run(host, {"sample-store dsUsers"}), "error: dsUsers is no database connection"));
}

TEST_F(DesignerHostTest, ColumnNamesComeFromTheBoundTable) {
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  OpenWithSampleStore(host);
  EXPECT_EQ(Run(host, {"values SecurityManager1 GroupBindary.GroupPermissions.GroupNameField"}),
            "group\npermission\n");
  EXPECT_EQ(Run(host, {"values SecurityManager1 UserBindary.FullNameField"}),
            "access_count\ncreated_date\ncreated_time\nenabled\nfull_name\nlast_access\n"
            "last_access_time\npassword\nusername\n");
  EXPECT_EQ(
      Run(host, {"set SecurityManager1 GroupBindary.GroupDescriptionField groups.description"}),
      "SecurityManager1.GroupBindary.GroupDescriptionField = description\n");
  EXPECT_TRUE(host.IsModified());
}

// The form's policies as the store holds them: "name|items|type" in name order.
std::vector<std::string> StoredPolicies(const std::string& database) {
  db::TSQLiteConnection store(nullptr);
  store.SetDatabaseName(database);
  std::vector<std::string> policies;
  for (const auto& row : store.Query(R"(SELECT "name", "item", "action" FROM "permissions"
                                         WHERE "form_name" = ?1 ORDER BY "name")",
                                     {"DocumentsForm"})) {
    policies.push_back(row[0].AsString() + "|" + row[1].AsString() + "|" + row[2].AsString());
  }
  return policies;
}

TEST_F(DesignerHostTest, FormPolicyCommandStoresThePoliciesMadeInItsDialog) {
  std::ostringstream drawing;
  desktop::TScriptedPresenter presenter(
      std::vector<std::string>{"type edPolicyName Edit documents", "click btAddPolicy",
                               "type edPolicyName Editing", "choose rgPolicyType 1",
                               "click btAddPolicy", "select tvComponents btSave", "click btAddComp",
                               "select tvComponents edDocument", "click btAddComp", "click btOK",
                               "click btCancel"},
      &drawing);
  const desktop::TPresenterScope scope(presenter);
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  OpenWithSampleStore(host);
  EXPECT_EQ(Run(host, {"verbs FormPolicy1"}), "0: Edit Form Policy...\n");
  EXPECT_TRUE(Has(Run(host, {"save", "verb FormPolicy1 0"}), "has changes to save"));
  EXPECT_TRUE(Has(drawing.str(), "- [TDataSource]")) << drawing.str();
  EXPECT_TRUE(Has(drawing.str(), "    btSecurity")) << drawing.str();
  EXPECT_EQ(StoredPolicies(Database()), std::vector<std::string>{"Editing|btSave,edDocument|1"})
      << "a plain permission's name is refused";
  EXPECT_TRUE(Has(Run(host, {"save", "verb FormPolicy1 0"}), "has changes to save"))
      << "the command marks the form even when the dialog is cancelled";
  EXPECT_EQ(presenter.ShownForms(), (std::vector<std::string>{"Form Policy", "Form Policy"}));
  EXPECT_TRUE(Has(Run(host, {"set FormPolicy1 SecurityManager", "verb FormPolicy1 0"}),
                  "error: You must specify a SecurityManager.\n"));
}

TEST_F(DesignerHostTest, PoliciesPropertyShowsTheStoredPoliciesAndDeletes) {
  std::ostringstream drawing;
  desktop::TScriptedPresenter presenter(
      std::vector<std::string>{"click btCancel", "select tvPolicies Editing", "click btDelPolicy",
                               "click btOK", "click btCancel"},
      &drawing);
  const desktop::TPresenterScope scope(presenter);
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  OpenWithSampleStore(host);
  {
    db::TSQLiteConnection store(nullptr);
    store.SetDatabaseName(Database());
    store.ExecSQL(R"(INSERT INTO "permissions" ("name", "item", "action", "form_name")
                     VALUES (?1, ?2, ?3, ?4))",
                  {"Editing", "btSave,btGone", 1, "DocumentsForm"});
  }
  EXPECT_TRUE(
      Has(Run(host, {"save", "dialog FormPolicy1 Policies"}), "DocumentsForm has no changes"));
  EXPECT_TRUE(Has(drawing.str(), "- Editing")) << drawing.str();
  EXPECT_FALSE(Has(drawing.str(), "btGone")) << "a name the form no longer has is left out";
  EXPECT_TRUE(Has(Run(host, {"dialog FormPolicy1 Policies"}), "DocumentsForm has changes to save"));
  EXPECT_TRUE(StoredPolicies(Database()).empty()) << "deleted in the dialog, deleted in the store";
  EXPECT_TRUE(Has(Run(host, {"save", "edit FormPolicy1"}), "DocumentsForm has no changes"));
  EXPECT_EQ(presenter.ShownForms(),
            (std::vector<std::string>{"Form Policy", "Form Policy", "Form Policy"}));
}

TEST_F(DesignerHostTest, MistakesAreMessages) {
  TDesignerHost host(FOut, IWSEC_PACKAGE_MODULE);
  struct Row {
    std::string Command;
    const char* Message;
  };
  const Row rows[] = {
      {"components", "error: no form is open (open FILE)"},
      {"open " + (FFolder / "missing.form").string(), "error: Cannot read"},
      {"frobnicate", "error: unknown command frobnicate"},
      {"set", "error: usage: set COMPONENT PROPERTY VALUE"},
      {"open " + FForm, "opened DocumentsForm"},
      {"properties Nobody", "error: DocumentsForm has no component Nobody"},
      {"set btSave Nothing.Here x", "error: btSave has no property Nothing.Here"},
      {"verb SecurityManager1 1", "error: SecurityManager1 has no verb 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Command);
    EXPECT_TRUE(Has(Run(host, {row.Command}), row.Message)) << FOut.str();
  }
  EXPECT_FALSE(host.Execute("quit"));
}

}  // namespace
}  // namespace designer
