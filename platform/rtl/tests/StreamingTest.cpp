// Text streaming: what the writer stores, that the reader restores it exactly, and that bad text
// is refused with its position and leaves nothing behind.
#include <gtest/gtest.h>

#include "platform/rtl/Streaming.h"
#include "platform/rtl/tests/SampleClasses.h"

namespace rtl::samples {
namespace {

class Streaming : public testing::Test {
 protected:
  void SetUp() override { RegisterSampleClasses(); }

  static std::unique_ptr<TSample> ReadSample(const std::string& text) {
    std::unique_ptr<TComponent> root = ReadComponent(text);
    return std::unique_ptr<TSample>(&As<TSample>(*root.release()));
  }
};

TEST_F(Streaming, DefaultsAreNotWrittenAndChangesAre) {
  TSample sample(nullptr);
  sample.SetName("Plain");
  EXPECT_EQ(WriteComponent(sample), "object Plain: TSample\nend\n");

  sample.FVisible = false;  // default true, stored false
  sample.FCaption = "";     // empty string: not written
  sample.FOptions.FPath = "p";
  const std::string text = WriteComponent(sample);
  EXPECT_NE(text.find("Visible = False"), std::string::npos);
  EXPECT_EQ(text.find("Caption"), std::string::npos);
  EXPECT_NE(text.find("Options {\n    Path = \"p\"\n  }"), std::string::npos) << text;

  auto copy = ReadSample(text);
  EXPECT_FALSE(copy->FVisible);
  EXPECT_EQ(copy->FOptions.FPath, "p");
}

TEST_F(Streaming, WholeTreeRoundTripsExactly) {
  TSampleRoot root(nullptr);
  root.SetName("Form1");
  root.FCaption = std::string("quote \" backslash \\ tab \t nl \n ctl \x01 del \x7f utf8 \xc3\xa9");
  root.FCount = -42;
  root.FLevel = 200;
  root.FRatio = 0.1;
  root.FStamp = TDateTime(46015.5);
  root.FShade = TShade::shDark;
  root.FLines.Add("first");
  root.FLines.Add("");
  auto* item = static_cast<TSampleItem*>(root.FItems.Add());
  item->FLabel = "one";
  item->FWeight = 3;
  root.FItems.Add();
  auto* panel = new TSample(&root);
  panel->SetName("Panel1");
  auto* inner = new TSample(&root);
  inner->SetName("edFirst");
  inner->FContainer = panel;
  inner->FBuddy = panel;
  inner->FOnClick.Bind(&root, &TSample::HandleClick);
  inner->FOnNamed.Bind(&root, &TSample::HandleNamed);

  const std::string text = WriteComponent(root);
  std::unique_ptr<TComponent> copy = ReadComponent(text);
  EXPECT_EQ(WriteComponent(*copy), text);

  auto& read = As<TSampleRoot>(*copy);
  EXPECT_EQ(read.FCaption, root.FCaption);
  EXPECT_EQ(read.FRatio, 0.1);
  EXPECT_EQ(read.FLines.ToVector(), (std::vector<std::string>{"first", ""}));
  ASSERT_EQ(read.FItems.GetCount(), 2);
  EXPECT_EQ(static_cast<TSampleItem*>(read.FItems.GetItem(0))->FWeight, 3);
  ASSERT_NE(read.edFirst, nullptr);  // published field bound by name
  EXPECT_EQ(read.edFirst->FContainer, read.FindComponent("Panel1"));
  EXPECT_EQ(read.edFirst->FBuddy, read.FindComponent("Panel1"));
  read.edFirst->FOnClick(read.edFirst);  // events rebound to the root's methods by name
  read.edFirst->FOnNamed(read.edFirst, "carol");
  EXPECT_EQ(read.Clicks, 1);
  EXPECT_EQ(read.LastNamed, "carol");
}

TEST_F(Streaming, LoadedRunsOnceOnEveryComponentAfterReferencesAreResolved) {
  const char* text = R"(object R: TSample
  object A: TSample
    Buddy = B
  end
  object B: TSample
  end
end
)";
  auto root = ReadSample(text);
  EXPECT_EQ(root->LoadedCalls, 1);
  for (int i = 0; i < root->GetComponentCount(); ++i) {
    const auto& child = As<TSample>(*root->GetComponent(i));
    EXPECT_EQ(child.LoadedCalls, 1);
    EXPECT_FALSE(child.HasState(csLoading));
  }
  EXPECT_EQ(As<TSample>(*root->FindComponent("A")).FBuddy, root->FindComponent("B"));
}

TEST_F(Streaming, ReadIntoAnExistingRootKeepsItAndBindsFields) {
  TSampleRoot root(nullptr);
  ReadComponentInto(
      "object Form1: TSampleRoot\n  Caption = \"c\"\n  object edFirst: TSample\n  end\nend", root);
  EXPECT_EQ(root.GetName(), "Form1");
  EXPECT_EQ(root.FCaption, "c");
  ASSERT_NE(root.edFirst, nullptr);
  EXPECT_EQ(root.edFirst->GetOwner(), &root);
  TSample other(nullptr);
  EXPECT_THROW(ReadComponentInto("object X: TSampleRoot\nend", other), EReadError);
}

struct BadText {
  const char* name;
  const char* text;
  const char* message;  // start of the expected message
  int line;
  int column;
};

class ReaderErrors : public testing::TestWithParam<BadText> {
 protected:
  void SetUp() override { RegisterSampleClasses(); }
};

TEST_P(ReaderErrors, AreReportedWithPositionAndLeaveNothingBehind) {
  const BadText& row = GetParam();
  const int live = TSample::LiveCount();
  try {
    (void)ReadComponent(row.text);
    FAIL() << "accepted: " << row.text;
  } catch (const EReadError& e) {
    const std::string expected = std::string(" at line ") + std::to_string(row.line) + ", column " +
                                 std::to_string(row.column);
    EXPECT_EQ(e.Message().rfind(row.message, 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(expected), std::string::npos) << e.Message();
  }
  EXPECT_EQ(TSample::LiveCount(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderErrors,
    testing::Values(
        BadText{"UnknownClass", "object A: TSample\n  object B: TMissing\n  end\nend",
                "Class TMissing not found", 2, 13},
        BadText{"UnknownProperty", "object A: TSample\n  Colour = 1\nend",
                "Property Colour does not exist", 2, 3},
        BadText{"WrongValueType", "object A: TSample\n  Count = \"ten\"\nend",
                "Invalid value for property Count", 2, 11},
        BadText{"UnbalancedNesting", "object A: TSample\n  object B: TSample\nend",
                "'end' expected", 1, 1},
        BadText{"UnterminatedString", "object A: TSample\n  Caption = \"abc\nend",
                "Unterminated string", 2, 13},
        BadText{"OutOfRangeNumber", "object A: TSample\n  Count = 99999999999999999999\nend",
                "Number out of range", 2, 11},
        BadText{"OutOfRangeForType", "object A: TSample\n  Level = 300\nend",
                "Invalid value '300' for property Level", 2, 11},
        BadText{"ReferenceToNothing",
                "object A: TSample\n  object B: TSample\n    Buddy = Ghost\n  end\nend",
                "Unresolved reference to 'Ghost'", 3, 13},
        BadText{"DuplicateName",
                "object A: TSample\n  object B: TSample\n  end\n  object b: TSample\n  end\nend",
                "A component named b already exists", 4, 3},
        BadText{"EventWithoutMethod", "object A: TSample\n  OnClick = Missing\nend",
                "Method 'Missing' not found", 2, 13},
        BadText{"BadEscape", "object A: TSample\n  Caption = \"\\q\"\nend", "Invalid escape", 2,
                15},
        BadText{"TrailingText", "object A: TSample\nend\nobject", "Unexpected text", 3, 1},
        BadText{"SubObjectOnScalar", "object A: TSample\n  Caption {\n  }\nend",
                "Invalid value for property Caption", 2, 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Streaming, VeryDeepNestingIsRefused) {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    text += "object A" + std::to_string(i) + ": TSample\n";
  }
  const int live = TSample::LiveCount();
  try {
    (void)ReadComponent(text);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message().rfind("Nesting too deep", 0), 0u) << e.Message();
  }
  EXPECT_EQ(TSample::LiveCount(), live);
}

TEST_F(Streaming, DesignedFormKeepsItsClassAndEventNamesAndWritesThemBack) {
  // The root stands in for TShopForm, whose handlers exist only in the shop's program.
  const std::string text =
      "object ShopForm: TShopForm\n"
      "  Caption = \"shop\"\n"
      "  OnClick = ShopFormClick\n"
      "  object edFirst: TSample\n"
      "    OnClick = edFirstClick\n"
      "  end\n"
      "end\n";
  TSample root(nullptr);
  EXPECT_THROW(ReadComponentInto(text, root), EReadError) << "a running form binds its handlers";
  EXPECT_EQ(ReadDesignedComponent(text, root), "TShopForm");
  EXPECT_EQ(root.GetName(), "ShopForm");
  auto& child = As<TSample>(*root.FindComponent("edFirst"));
  EXPECT_TRUE(child.HasState(csDesigning));
  EXPECT_EQ(child.FOnClick.MethodName(), "edFirstClick");
  EXPECT_FALSE(child.FOnClick.Assigned());
  child.FOnClick(&child);
  EXPECT_EQ(root.Clicks + child.Clicks, 0) << "no handler runs at design time";
  EXPECT_EQ(WriteComponent(root, "TShopForm"), text);
}

TEST_F(Streaming, FailedReadIntoExistingRootDestroysWhatItCreated) {
  TSampleRoot root(nullptr);
  const int live = TSample::LiveCount();
  EXPECT_THROW(ReadComponentInto("object R: TSampleRoot\n  object edFirst: TSample\n  end\n"
                                 "  object X: TSample\n    Buddy = Nobody\n  end\nend",
                                 root),
               EReadError);
  EXPECT_EQ(TSample::LiveCount(), live);
  EXPECT_EQ(root.GetComponentCount(), 0);
  EXPECT_EQ(root.edFirst, nullptr);
  EXPECT_FALSE(root.HasState(csLoading));
}

}  // namespace
}  // namespace rtl::samples
