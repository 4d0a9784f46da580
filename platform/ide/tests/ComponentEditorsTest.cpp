// The default component editor: the double-click names the handler of the main event, an
// override of EditProperty can end the walk, and editors without verbs do nothing else.
#include <gtest/gtest.h>

#include "platform/ide/tests/SampleDesign.h"
#include "platform/rtl/Strings.h"

namespace ide::testing {
namespace {

// Opens the options' path instead of creating a handler, as editors of a main property do.
class TOptionsEditor : public TDefaultEditor {
  RTL_CLASS(TOptionsEditor)
 public:
  std::vector<std::string> Offered;

 protected:
  void EditProperty(TPropertyEditor& Prop, bool& Continue) override {
    Offered.push_back(Prop.GetName());
    if (rtl::SameText(Prop.GetName(), "OPTIONS")) {
      Continue = false;
    }
  }
};

const rtl::TClassInfo& TOptionsEditor::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TOptionsEditor, TDefaultEditor>("TOptionsEditor");
  return info;
}

TEST(DefaultEditorTest, DoubleClickNamesTheMainEventsHandler) {
  TSampleModule m;
  auto* notifier = new TNotifier(&m.Root);
  notifier->SetName("Timer1");
  m.Root.SetDesigning(true);
  struct Row {
    const char* Name;
    rtl::TComponent* Component;
    const char* Event;
    const char* Handler;  // null: no handler, not modified
  };
  const Row rows[] = {
      {"OnCreate before OnChange and the first event", notifier, "OnCreate", "Timer1Create"},
      {"OnChange before OnClick", m.First, "OnChange", "FirstChange"},
      {"no event at all", m.Plain, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    m.Designer.ClearModified();
    m.Registry.CreateComponentEditor(*row.Component, m.Designer)->Edit();
    EXPECT_EQ(m.Designer.IsModified(), row.Handler != nullptr);
    if (row.Handler != nullptr) {
      EXPECT_EQ(rtl::GetMethodProp(*row.Component, row.Event).MethodName, row.Handler);
    }
  }
  EXPECT_EQ(notifier->OnTimer.MethodName(), "");
  m.Designer.ClearModified();
  m.Registry.CreateComponentEditor(*m.First, m.Designer)->Edit();
  EXPECT_FALSE(m.Designer.IsModified()) << "an existing handler is kept";
  EXPECT_EQ(m.First->OnChange.MethodName(), "FirstChange");
}

TEST(DefaultEditorTest, EndingTheWalkCreatesNoHandler) {
  TSampleModule m;
  TOptionsEditor editor;
  editor.Attach(*m.First, m.Designer);
  EXPECT_EQ(editor.GetVerbCount(), 0);
  editor.Edit();
  EXPECT_EQ(editor.Offered,
            (std::vector<std::string>{"Name", "Tag", "Caption", "Count", "Level", "Shade",
                                      "Visible", "Ratio", "Buddy", "Options"}));
  EXPECT_EQ(m.First->OnChange.MethodName(), "");
  EXPECT_FALSE(m.Designer.IsModified());
}

}  // namespace
}  // namespace ide::testing
