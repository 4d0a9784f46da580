// The registry: palette pages in order, editor classes checked, and which editor serves a
// component or a property (owning class and descendants, sub-objects, the latest registration).
#include <gtest/gtest.h>

#include "platform/ide/tests/SampleDesign.h"

namespace ide::testing {
namespace {

class TMarkProperty : public TStringProperty {
  RTL_CLASS(TMarkProperty)
};
class TOtherProperty : public TStringProperty {
  RTL_CLASS(TOtherProperty)
};
class TWidgetEditor : public TDefaultEditor {
  RTL_CLASS(TWidgetEditor)
};

const rtl::TClassInfo& TMarkProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TMarkProperty, TStringProperty>("TMarkProperty");
  return info;
}
const rtl::TClassInfo& TOtherProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TOtherProperty, TStringProperty>("TOtherProperty");
  return info;
}
const rtl::TClassInfo& TWidgetEditor::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TWidgetEditor, TDefaultEditor>("TWidgetEditor");
  return info;
}

const rtl::TTypeInfo& kString = rtl::TypeInfoOf<std::string>();

TEST(PaletteTest, PagesAndClassesKeepTheirOrder) {
  TDesignRegistry registry;
  const TRegistryScope scope(registry);
  RegisterComponents("Widgets", {&TWidget::StaticClassInfo()});
  RegisterComponents("Other", {&TPlain::StaticClassInfo()});
  RegisterComponents("Widgets", {&TFancyWidget::StaticClassInfo(), &TNotifier::StaticClassInfo()});
  ASSERT_EQ(registry.Palette().size(), 2U);
  EXPECT_EQ(registry.Palette()[0].Name, "Widgets");
  const std::vector<const rtl::TClassInfo*> widgets = {
      &TWidget::StaticClassInfo(), &TFancyWidget::StaticClassInfo(), &TNotifier::StaticClassInfo()};
  EXPECT_EQ(registry.Palette()[0].Classes, widgets);
  EXPECT_EQ(registry.Palette()[1].Classes,
            std::vector<const rtl::TClassInfo*>{&TPlain::StaticClassInfo()});
  EXPECT_THROW(RegisterComponents("Widgets", {&TOptions::StaticClassInfo()}), rtl::Exception);
}

TEST(RegistryScopeTest, RegistrationsReachOnlyTheRegistryInScope) {
  EXPECT_THROW(RegisterComponents("Widgets", {&TWidget::StaticClassInfo()}), rtl::Exception);
  TDesignRegistry outer;
  const TRegistryScope outerScope(outer);
  {
    TDesignRegistry inner;
    const TRegistryScope innerScope(inner);
    RegisterComponentEditor(TWidget::StaticClassInfo(), TWidgetEditor::StaticClassInfo());
    EXPECT_EQ(inner.ComponentEditors().size(), 1U);
  }
  EXPECT_EQ(&ActiveRegistry(), &outer);
  EXPECT_TRUE(outer.ComponentEditors().empty());
}

TEST(RegistryTest, EditorClassesAreChecked) {
  TDesignRegistry registry;
  EXPECT_THROW(registry.RegisterComponentEditor(TWidget::StaticClassInfo(),
                                                TMarkProperty::StaticClassInfo()),
               rtl::Exception);
  EXPECT_THROW(registry.RegisterPropertyEditor(kString, nullptr, "Caption",
                                               TWidgetEditor::StaticClassInfo()),
               rtl::Exception);
  EXPECT_TRUE(registry.ComponentEditors().empty());
  EXPECT_TRUE(registry.PropertyEditors().empty());
}

TEST(RegistryTest, ComponentEditorsServeDescendantsAndDefaultOtherwise) {
  TDesignRegistry registry;
  registry.RegisterComponentEditor(TWidget::StaticClassInfo(), TWidgetEditor::StaticClassInfo());
  EXPECT_EQ(&registry.ComponentEditorClassFor(TFancyWidget::StaticClassInfo()),
            &TWidgetEditor::StaticClassInfo());
  EXPECT_EQ(&registry.ComponentEditorClassFor(TPlain::StaticClassInfo()),
            &TDefaultEditor::StaticClassInfo());
  TSampleModule module;
  EXPECT_EQ(&module.Registry.CreateComponentEditor(*module.Fancy, module.Designer)->ClassInfo(),
            &TDefaultEditor::StaticClassInfo());
}

TEST(RegistryTest, PropertyEditorMatching) {
  TDesignRegistry registry;
  registry.RegisterPropertyEditor(kString, &TWidget::StaticClassInfo(), "Caption",
                                  TMarkProperty::StaticClassInfo());
  registry.RegisterPropertyEditor(kString, &TOptions::StaticClassInfo(), "path",
                                  TMarkProperty::StaticClassInfo());
  registry.RegisterPropertyEditor(kString, &TFancyOptions::StaticClassInfo(), "Path",
                                  TOtherProperty::StaticClassInfo());
  registry.RegisterPropertyEditor(rtl::TypeInfoOf<int>(), nullptr, "",
                                  TMarkProperty::StaticClassInfo());
  struct Row {
    const char* Name;
    const rtl::TClassInfo& Object;
    const char* Property;
    const rtl::TClassInfo& Editor;
  };
  const Row rows[] = {
      {"owning class", TWidget::StaticClassInfo(), "Caption", TMarkProperty::StaticClassInfo()},
      {"derived class", TFancyWidget::StaticClassInfo(), "Caption",
       TMarkProperty::StaticClassInfo()},
      {"other class, same name", TPlain::StaticClassInfo(), "Caption",
       TStringProperty::StaticClassInfo()},
      {"sub-object, name without case", TOptions::StaticClassInfo(), "Path",
       TMarkProperty::StaticClassInfo()},
      {"derived sub-object, latest wins", TFancyOptions::StaticClassInfo(), "Path",
       TOtherProperty::StaticClassInfo()},
      {"other property", TOptions::StaticClassInfo(), "Title", TStringProperty::StaticClassInfo()},
      {"a component's name", TPlain::StaticClassInfo(), "Name",
       TComponentNameProperty::StaticClassInfo()},
      {"any class, any name of a type", TWidget::StaticClassInfo(), "Count",
       TMarkProperty::StaticClassInfo()},
      {"other type", TWidget::StaticClassInfo(), "Level", TOrdinalProperty::StaticClassInfo()},
      {"reference", TWidget::StaticClassInfo(), "Buddy", TComponentProperty::StaticClassInfo()},
      {"sub-object", TWidget::StaticClassInfo(), "Options", TClassProperty::StaticClassInfo()},
      {"event", TWidget::StaticClassInfo(), "OnClick", TMethodProperty::StaticClassInfo()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const rtl::TPropInfo* prop = row.Object.FindProperty(row.Property);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(registry.PropertyEditorClassFor(row.Object, *prop).Name, row.Editor.Name);
  }
}

}  // namespace
}  // namespace ide::testing
