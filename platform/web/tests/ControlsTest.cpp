// Controls on their own: the tree's flat item list and keyed items, click scripts, nesting rules of
// tab pages and the reading of controls from a form resource.
#include <functional>

#include "platform/rtl/Streaming.h"
#include "platform/web/KeyedItems.h"
#include "platform/web/WebError.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

// A tree built from rows of (caption, parent index or -1).
class TreeItems : public WebTest {
 protected:
  TIWTreeView& Tree() {
    Browser.Open();
    TIWTreeView& tree = *Sample().tvItems;
    tree.ClearItems();
    return tree;
  }

  static void Fill(TIWTreeView& tree, const std::vector<std::pair<std::string, int>>& rows) {
    for (const auto& [caption, parent] : rows) {
      tree.AddItem(parent < 0 ? nullptr : tree.GetItem(parent), caption);
    }
  }

  static std::string Captions(const TIWTreeView& tree) {
    std::string out;
    for (int i = 0; i < tree.GetItemCount(); ++i) {
      const TIWTreeViewItem* item = tree.GetItem(i);
      EXPECT_EQ(item->GetIndex(), i);
      out += (i == 0 ? "" : " ") + std::string(item->GetCaption());
    }
    return out;
  }
};

struct DeleteRow {
  const char* Name;
  std::vector<std::pair<std::string, int>> Items;
  int Delete;
  std::string Left;
};

class TreeDeletion : public TreeItems, public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(TreeDeletion, RemovesTheItemWithAllItsDescendants) {
  TIWTreeView& tree = Tree();
  Fill(tree, GetParam().Items);
  tree.DeleteItem(GetParam().Delete);
  EXPECT_EQ(Captions(tree), GetParam().Left);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TreeDeletion,
    ::testing::Values(
        DeleteRow{"Leaf", {{"a", -1}, {"a1", 0}, {"b", -1}}, 1, "a b"},
        DeleteRow{"ParentWithChildren", {{"a", -1}, {"a1", 0}, {"a2", 0}, {"b", -1}}, 0, "b"},
        // Children added after other items still go with their parent.
        DeleteRow{"InterleavedChildren",
                  {{"a", -1}, {"b", -1}, {"a1", 0}, {"b1", 1}, {"a11", 2}},
                  0,
                  "b b1"},
        DeleteRow{"Grandchildren", {{"a", -1}, {"a1", 0}, {"a11", 1}, {"a2", 0}}, 1, "a a2"},
        DeleteRow{"Last", {{"a", -1}, {"b", -1}}, 1, "a"}),
    RowName());

TEST_F(TreeItems, IdentitiesAreNeverReusedAfterDeletion) {
  TIWTreeView& tree = Tree();
  Fill(tree, {{"a", -1}, {"b", -1}});
  const int firstId = tree.GetItem(0)->GetId();
  const int secondId = tree.GetItem(1)->GetId();
  tree.DeleteItem(0);
  TIWTreeViewItem* added = tree.AddItem(nullptr, "c");
  EXPECT_GT(added->GetId(), secondId);
  EXPECT_EQ(tree.FindItemById(firstId), nullptr);
  EXPECT_EQ(tree.FindItemById(secondId), tree.GetItem(0));
  EXPECT_EQ(tree.FindItemById(added->GetId()), added);
}

TEST_F(TreeItems, DeletingTheSelectedItemLeavesNoSelection) {
  TIWTreeView& tree = Tree();
  Fill(tree, {{"a", -1}, {"a1", 0}});
  tree.GetItem(1)->SetName("tvItems1");
  tree.SetSelectedItem(tree.GetItem(1));
  EXPECT_EQ(tree.GetSelectedItemName(), "tvItems1");
  tree.DeleteItem(0);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_EQ(tree.GetSelectedItemName(), "");
}

TEST_F(TreeItems, RejectsIndicesOutsideTheListAndParentsOfOtherTrees) {
  TIWTreeView& tree = Tree();
  Fill(tree, {{"a", -1}});
  EXPECT_THROW(tree.GetItem(1), rtl::EListError);
  EXPECT_THROW(tree.DeleteItem(-1), rtl::EListError);
  TIWTreeView other(nullptr);
  TIWTreeViewItem* foreign = other.AddItem(nullptr, "x");
  EXPECT_THROW(tree.AddItem(foreign, "y"), EWebError);
  EXPECT_THROW(tree.SetSelectedItem(foreign), EWebError);
  EXPECT_EQ(tree.GetItemCount(), 1);
}

TEST_F(TreeItems, UserDataBelongsToTheItem) {
  TIWTreeView& tree = Tree();
  TIWTreeViewItem* item = tree.AddItem(nullptr, "a");
  auto key = std::make_unique<rtl::TStringList>(std::initializer_list<std::string>{"a"});
  item->SetUserData(std::move(key));
  EXPECT_EQ(dynamic_cast<rtl::TStringList&>(*item->GetUserData())[0], "a");
  tree.DeleteItem(0);  // frees the list; the sanitizer build would report a leak otherwise
  EXPECT_EQ(tree.GetItemCount(), 0);
}

// A name typed by a person stays a name: the caption shows it escaped, marked or not, and the key
// gives it back as typed.
TEST_F(TreeItems, KeyedItemsShowTheirKeyEscapedAndKeepItAsTyped) {
  TIWTreeView& tree = Tree();
  const std::string hostile = "<b>R&D</b>";
  TIWTreeViewItem& item = *AddKeyedItem(tree, nullptr, hostile);
  EXPECT_EQ(item.GetCaption(), "&lt;b&gt;R&amp;D&lt;/b&gt;");
  MarkSelected(item);
  EXPECT_EQ(item.GetCaption(),
            "<span style=\"background-color:blue\">&lt;b&gt;R&amp;D&lt;/b&gt;</span>");
  EXPECT_EQ(item.GetFontColor(), clWhite);
  UnmarkSelected(item);
  EXPECT_EQ(item.GetCaption(), "&lt;b&gt;R&amp;D&lt;/b&gt;");
  EXPECT_EQ(item.GetFontColor(), clBlue);
  EXPECT_EQ(KeyOf(item), hostile);
  SetItemImage(item, "/files/a.gif", false);
  EXPECT_EQ(item.GetImageURL(TIWTreeImageState::Childless), "/files/a.gif");
  EXPECT_EQ(item.GetImageURL(TIWTreeImageState::Expanded), "");
}

struct ScriptRow {
  const char* Name;
  std::string Script;
  bool Valid;
  std::string Question;
};

class ClickScripts : public ::testing::TestWithParam<ScriptRow> {};

TEST_P(ClickScripts, AConfirmationBecomesTheQuestionAnythingElseIsRefused) {
  TIWButton button(nullptr);
  button.SetClickScript("return confirm(\"before\");");
  if (GetParam().Valid) {
    button.SetClickScript(GetParam().Script);
    EXPECT_EQ(button.GetConfirmation(), GetParam().Question);
    EXPECT_EQ(button.GetClickScript(), GetParam().Script);
  } else {
    EXPECT_THROW(button.SetClickScript(GetParam().Script), EWebError);
    EXPECT_EQ(button.GetConfirmation(), "before");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickScripts,
    ::testing::Values(
        ScriptRow{"DoubleQuotes",
                  "return confirm(\"Are you sure you want to remove the selected User?\");", true,
                  "Are you sure you want to remove the selected User?"},
        ScriptRow{"SingleQuotesNoSemicolon", "return confirm('Delete?')", true, "Delete?"},
        ScriptRow{"Blanks", "  return  confirm ( \"x\" ) ; ", true, "x"},
        ScriptRow{"Escapes", R"(return confirm("a \"b\" \n \u00e9");)", true,
                  "a \"b\" \n \xC3\xA9"},
        ScriptRow{"Empty", "", true, ""}, ScriptRow{"OtherCall", "alert(1)", false, ""},
        ScriptRow{"TrailingCode", "return confirm(\"x\"); steal()", false, ""},
        ScriptRow{"Unterminated", "return confirm(\"x);", false, ""},
        ScriptRow{"Concatenation", "return confirm(\"a\" + b);", false, ""}),
    RowName());

TEST_F(WebTest, TabPagesStandOnlyOnTabControlsAndTabControlsHoldOnlyPages) {
  Browser.Open();
  TSampleForm& form = Sample();
  EXPECT_THROW(form.IWTabControl1Page0->SetParent(form.IWRegion1), EWebError);
  EXPECT_THROW(form.btFail->SetParent(form.tabMain), EWebError);
  EXPECT_THROW(form.IWRegion1->SetParent(form.IWRegion1), EWebError);
  EXPECT_EQ(form.IWTabControl1Page0->GetParent(), form.tabMain);
  EXPECT_EQ(form.btFail->GetParent(), nullptr);
}

TEST_F(WebTest, ATabControlShowsTheFirstVisiblePageWhenTheActiveOneIsHidden) {
  Browser.Open();
  TIWTabControl& tabs = *Sample().tabMain;
  tabs.SetActivePage(2);  // the hidden page
  EXPECT_EQ(tabs.ShownPage(), 0);
  Sample().IWTabControl1Page0->SetVisible(false);
  EXPECT_EQ(tabs.ShownPage(), 1);
  tabs.SetActivePage(9);
  EXPECT_EQ(tabs.ShownPage(), 1);
}

TEST_F(WebTest, RemovingAContainerLeavesItsControlsOnTheForm) {
  Browser.Open();
  TSampleForm& form = Sample();
  TIWButton* inside = form.btInHiddenRegion;
  delete form.IWRegion2;
  EXPECT_EQ(form.IWRegion2, nullptr);  // the published field hears the removal notice
  EXPECT_EQ(inside->GetParent(), nullptr);
  Browser.Open();
  EXPECT_TRUE(Browser.IsEnabled("btInHiddenRegion"));
}

struct ResourceRow {
  const char* Name;
  std::string Resource;
  std::string Message;  // part of the reader's error
};

class BadFormResources : public WebTest, public ::testing::WithParamInterface<ResourceRow> {};

TEST_P(BadFormResources, AreRefusedWithTheirLine) {
  Browser.Open();
  auto form = Browser.GetSession().CreateForm<TSecondForm>();
  try {
    rtl::ReadComponentInto(GetParam().Resource, *form);
    FAIL() << "read a bad resource";
  } catch (const rtl::EReadError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().Message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFormResources,
    ::testing::Values(
        ResourceRow{"PageOutsideTabControl",
                    "object SecondForm: TSecondForm\n object r: TIWRegion\n  object p: "
                    "TIWTabPage\n  end\n end\nend\n",
                    "must be placed on a tab control, not on r at line 3"},
        ResourceRow{"ButtonOnTabControl",
                    "object SecondForm: TSecondForm\n object t: TIWTabControl\n  object b: "
                    "TIWButton\n  end\n end\nend\n",
                    "Only tab pages can be placed on tab control t"},
        ResourceRow{"ControlsInALabel",
                    "object SecondForm: TSecondForm\n object l: TIWLabel\n  object b: "
                    "TIWButton\n  end\n end\nend\n",
                    "TIWLabel l cannot hold controls"},
        ResourceRow{"ScriptThatIsNoConfirmation",
                    "object SecondForm: TSecondForm\n object b: TIWButton\n  ClickScript = "
                    "\"alert(1)\"\n end\nend\n",
                    "must have the form return confirm"}),
    RowName());

}  // namespace
}  // namespace web::tests
