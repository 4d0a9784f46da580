// The version property and the about box: what the editor shows and ignores, AllEqual over the
// selection, and the box's title, links, OK and destruction however it ends.
#include <gtest/gtest.h>

#include "core/FormPolicy.h"
#include "core/SecurityManager.h"
#include "design_time/DesignResources.h"
#include "design_time/ProductSettings.h"
#include "design_time/uIWAboutZYLSecurity.h"
#include "design_time/uIWSecuReg.h"
#include "platform/desktop/Presenter.h"
#include "platform/ide/Registry.h"
#include "platform/rtl/ComponentRef.h"

namespace dt {
namespace {

// Keeps a guarded reference to each form it shows, so a test sees whether it was destroyed.
class TWatchingPresenter : public desktop::TScriptedPresenter {
 public:
  using TScriptedPresenter::TScriptedPresenter;
  rtl::TComponent Watcher{nullptr};
  rtl::TComponentRef<desktop::TForm> Last{&Watcher};

 protected:
  void Show(desktop::TForm& form, bool first) override {
    Last = &form;
    TScriptedPresenter::Show(form, first);
  }
};

class AboutBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop::RegisterDesktopClasses(); }
  void SetUp() override {
    rtl::RegisterModule(FModule);
    FRoot.SetName("Form1");
    FManager->SetName("Manager1");
    FPolicy->SetName("FormPolicy1");
    FRoot.SetDesigning(true);
    const ide::TRegistryScope scope(FRegistry);
    Register();
  }
  void TearDown() override { rtl::UnregisterModule(FModule); }

  std::unique_ptr<ide::TPropertyEditor> VersionEditor(std::vector<rtl::TPersistent*> objects) {
    auto editors = FRegistry.GetProperties(FDesigner, std::move(objects));
    for (auto& editor : editors) {
      if (editor->GetName() == "Version") {
        return std::move(editor);
      }
    }
    ADD_FAILURE() << "no Version property";
    return nullptr;
  }

  rtl::TResourceModule FModule{"design_time_tests", {&DesignResources()}};
  rtl::TComponent FRoot{nullptr};
  core::TzylSecurityManager* FManager = new core::TzylSecurityManager(&FRoot);
  core::TzylFormPolicy* FPolicy = new core::TzylFormPolicy(&FRoot);
  ide::TDesignRegistry FRegistry;
  ide::TDesigner FDesigner{FRoot, FRegistry};
};

TEST_F(AboutBoxTest, VersionShowsThePackagesVersionAndIgnoresTyping) {
  FManager->SetVersion("1.0");
  auto editor = VersionEditor({FManager});
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(&editor->ClassInfo(), &TVersionEditor::StaticClassInfo());
  EXPECT_EQ(editor->GetAttributes(), ide::paDialog | ide::paMultiSelect | ide::paRevertable);
  EXPECT_EQ(editor->GetValue(), "2.4.2.2");
  editor->SetValue("9.9");
  EXPECT_EQ(editor->GetValue(), "2.4.2.2");
  EXPECT_EQ(FManager->GetVersion(), "1.0");
  EXPECT_FALSE(FDesigner.IsModified());
}

TEST_F(AboutBoxTest, AllEqualComparesTheStoredStrings) {
  struct Row {
    const char* Name;
    std::string Manager;
    std::string Policy;
    bool Both;
    bool Equal;
  };
  const Row rows[] = {
      {"one selected", "1.0", "2.0", false, true},
      {"two equal", "2.4", "2.4", true, true},
      {"two different", "", "2.4.2.2", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    FManager->SetVersion(row.Manager);
    FPolicy->SetVersion(row.Policy);
    std::vector<rtl::TPersistent*> selection{FManager};
    if (row.Both) {
      selection.push_back(FPolicy);
    }
    auto editor = VersionEditor(selection);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->AllEqual(), row.Equal);
    EXPECT_EQ(editor->GetValue(), "2.4.2.2");
  }
}

TEST_F(AboutBoxTest, EditShowsTheBoxUntilOkAndDestroysIt) {
  std::ostringstream drawing;
  TWatchingPresenter presenter(std::vector<std::string>{"click btnOK"}, &drawing);
  const desktop::TPresenterScope scope(presenter);
  VersionEditor({FPolicy})->Edit();
  EXPECT_EQ(presenter.ShownForms(), std::vector<std::string>{"About Varnik IW Security Dialogs"});
  EXPECT_EQ(presenter.Last.Get(), nullptr);
  EXPECT_NE(drawing.str().find("Varnik IW Security Dialogs 2.4.2.2"), std::string::npos)
      << drawing.str();
  EXPECT_NE(drawing.str().find("[picture ABOUTBANNER 372x77]"), std::string::npos);
}

TEST_F(AboutBoxTest, TheBoxIsDestroyedWhenShowingFails) {
  TWatchingPresenter presenter(std::vector<std::string>{"click Label1"});
  const desktop::TPresenterScope scope(presenter);
  EXPECT_THROW(VersionEditor({FManager})->Edit(), rtl::Exception);
  EXPECT_EQ(presenter.ShownForms().size(), 1U);
  EXPECT_EQ(presenter.Last.Get(), nullptr);
}

TEST_F(AboutBoxTest, TitleLinksAndOk) {
  auto box = TfrmAboutZylUtilities::Create();
  EXPECT_EQ(box->labTitle->GetCaption(), std::string(kProductTitle) + " 2.4.2.2");
  EXPECT_EQ(box->labTitle->GetFont()->GetName(), "Arial");
  EXPECT_EQ(box->labTitle->GetFont()->GetHeight(), 19);
  EXPECT_TRUE(box->labTitle->GetFont()->GetBold());
  EXPECT_EQ(box->GetClientWidth(), 387);
  EXPECT_EQ(box->GetClientHeight(), 272);
  EXPECT_EQ(box->GetColor(), desktop::clWhite);
  EXPECT_EQ(box->Image1->GetPicture()->GetWidth(), 372);
  EXPECT_EQ(box->Image1->GetPicture()->GetHeight(), 77);
  EXPECT_EQ(box->Image1->GetPicture()->GetBitsPerPixel(), 8);
  struct Row {
    const char* Link;
    desktop::TLinkLabel* Label;
    std::string Address;
  };
  const Row rows[] = {
      {"Label1", box->Label1, kMakerWebAddress},
      {"Label5", box->Label5, std::string("mailto:") + kSupportEmail},
      {"Label7", box->Label7, std::string("mailto:") + kSalesEmail},
  };
  std::vector<std::string> script;
  std::vector<std::string> expected;
  for (const Row& row : rows) {
    script.push_back(std::string("click ") + row.Link);
    expected.push_back(row.Address);
    // Each link opens what it shows.
    EXPECT_NE(row.Address.find(row.Label->GetCaption()), std::string::npos) << row.Link;
    EXPECT_EQ(row.Address.size() - row.Label->GetCaption().size(),
              row.Address.rfind("mailto:", 0) == 0 ? 7U : 0U);
  }
  script.push_back("click btnOK");
  desktop::TScriptedPresenter presenter(script);
  const desktop::TPresenterScope scope(presenter);
  EXPECT_EQ(box->ShowModal(), desktop::mrOk);
  EXPECT_EQ(presenter.OpenedAddresses(), expected);
}

}  // namespace
}  // namespace dt
