// The base property editors: value text and typed values of each kind, refusals that change
// nothing, value lists, several selected objects, and sub-properties.
#include <gtest/gtest.h>

#include "platform/ide/tests/SampleDesign.h"

namespace ide::testing {
namespace {

class PropertyEditorsTest : public ::testing::Test {
 protected:
  std::unique_ptr<TPropertyEditor> Editor(std::vector<rtl::TPersistent*> objects,
                                          const char* name) {
    const rtl::TPropInfo* prop = objects.front()->ClassInfo().FindProperty(name);
    EXPECT_NE(prop, nullptr) << name;
    return M.Registry.CreatePropertyEditor(M.Designer, std::move(objects), *prop);
  }
  TSampleModule M;
};

TEST_F(PropertyEditorsTest, TypedValuesOfEachKind) {
  struct Row {
    const char* Property;
    const char* Typed;
    const char* Shown;  // null: refused, and the value stays
  };
  const Row rows[] = {
      {"Caption", "Hello \"you\"", "Hello \"you\""},
      {"Count", "-42", "-42"},
      {"Count", "12abc", nullptr},
      {"Count", "", nullptr},
      {"Level", "255", "255"},
      {"Level", "256", nullptr},
      {"Shade", "shdark", "shDark"},
      {"Shade", "shBlue", nullptr},
      {"Visible", "false", "False"},
      {"Visible", "no", nullptr},
      {"Ratio", "0.25", "0.25"},
      {"Ratio", "1e400", nullptr},
      {"Buddy", "second", "second"},
      {"Buddy", "Plain", nullptr},
      {"Buddy", "Nobody", nullptr},
      {"OnClick", "FirstClick", "FirstClick"},
      {"OnClick", "not a name", nullptr},
      {"Name", "Renamed", "Renamed"},
      {"Name", "second", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.Property) + " <- " + row.Typed);
    auto editor = Editor({M.First}, row.Property);
    const std::string before = editor->GetValue();
    M.Designer.ClearModified();
    if (row.Shown != nullptr) {
      editor->SetValue(row.Typed);
      EXPECT_EQ(editor->GetValue(), row.Shown);
      EXPECT_TRUE(M.Designer.IsModified());
    } else {
      EXPECT_THROW(editor->SetValue(row.Typed), rtl::Exception);
      EXPECT_EQ(editor->GetValue(), before);
      EXPECT_FALSE(M.Designer.IsModified());
    }
  }
  EXPECT_EQ(M.First->Buddy.Get(), M.Second);
  EXPECT_EQ(M.First->OnClick.MethodName(), "FirstClick");
  EXPECT_EQ(M.Root.FindComponent("Renamed"), M.First);
}

TEST_F(PropertyEditorsTest, ValueListsAreSortedWhenTheEditorSaysSo) {
  auto shade = Editor({M.First}, "Shade");
  EXPECT_NE(shade->GetAttributes() & paSortList, 0U);
  EXPECT_EQ(ValueList(*shade), (std::vector<std::string>{"shDark", "shLight", "shMedium"}));
  auto buddy = Editor({M.First}, "Buddy");
  EXPECT_EQ(ValueList(*buddy), (std::vector<std::string>{"Fancy", "First", "second"}));
  auto caption = Editor({M.First}, "Caption");
  EXPECT_EQ(caption->GetAttributes(), paMultiSelect | paRevertable);
  EXPECT_TRUE(ValueList(*caption).empty());
}

TEST_F(PropertyEditorsTest, SeveralObjectsShowWhatTheyShareAndTakeOneValue) {
  M.First->Caption = "same";
  M.Plain->Caption = "same";
  std::vector<std::string> names;
  for (auto& editor : M.Registry.GetProperties(M.Designer, {M.First, M.Plain})) {
    names.push_back(editor->GetName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Tag", "Caption"}))
      << "Name takes no common value; the widget's own properties are not the plain one's";
  auto caption = Editor({M.First, M.Plain}, "Caption");
  EXPECT_TRUE(caption->AllEqual());
  M.Plain->Caption = "other";
  EXPECT_FALSE(caption->AllEqual());
  caption->SetValue("both");
  EXPECT_EQ(M.First->Caption, "both");
  EXPECT_EQ(M.Plain->Caption, "both");
  auto buddy = Editor({M.First, M.Second}, "Buddy");
  M.First->Buddy = M.Fancy;
  EXPECT_FALSE(buddy->AllEqual());
  buddy->SetValue("Fancy");
  EXPECT_TRUE(buddy->AllEqual());
  EXPECT_TRUE(Editor({M.First}, "Options")->AllEqual());
  EXPECT_FALSE(Editor({M.First, M.Second}, "Options")->AllEqual())
      << "the base editor knows only one object";
}

TEST_F(PropertyEditorsTest, SubObjectsListTheirPropertiesWithTheirEditors) {
  auto options = Editor({M.Fancy}, "Options");
  EXPECT_EQ(options->GetValue(), "(TFancyOptions)");
  EXPECT_NE(options->GetAttributes() & paSubProperties, 0U);
  EXPECT_THROW(options->SetValue("x"), rtl::Exception);
  std::vector<std::unique_ptr<TPropertyEditor>> subs;
  options->GetProperties(
      [&subs](std::unique_ptr<TPropertyEditor> e) { subs.push_back(std::move(e)); });
  ASSERT_EQ(subs.size(), 2U);
  EXPECT_EQ(subs[0]->GetName(), "Path");
  subs[0]->SetValue("/tmp");
  EXPECT_EQ(M.Fancy->GetOptions()->Path, "/tmp");
  EXPECT_TRUE(M.Designer.IsModified());
}

TEST_F(PropertyEditorsTest, AttachingRefusesAnObjectWithoutTheProperty) {
  const rtl::TPropInfo& count = *TWidget::StaticClassInfo().FindProperty("Count");
  TStringProperty editor;
  EXPECT_THROW(editor.Attach(M.Designer, {M.First, M.Plain}, count), rtl::Exception);
  EXPECT_THROW(editor.Attach(M.Designer, {}, count), rtl::Exception);
}

}  // namespace
}  // namespace ide::testing
