// Tree views: tree order, sorting on every level, selection with its notice, and deletion.
#include <gtest/gtest.h>

#include "platform/desktop/TreeView.h"

namespace desktop {
namespace {

struct TSelections : rtl::TObject {
  void Changed(rtl::TObject*, TTreeNode* node) { Nodes.push_back(node); }
  std::vector<TTreeNode*> Nodes;
};

std::vector<std::string> Texts(const TTreeView& tree) {
  std::vector<std::string> texts;
  tree.GetItems().ForEach([&texts](TTreeNode& node) {
    texts.push_back(std::string(static_cast<size_t>(2 * node.GetLevel()), ' ') + node.GetText());
  });
  return texts;
}

class TreeViewTest : public ::testing::Test {
 protected:
  TreeViewTest() {
    TTreeNodes& nodes = FTree.GetItems();
    FUsers = nodes.AddChild(nullptr, "users");
    FGroups = nodes.AddChild(nullptr, "Groups");
    nodes.AddChild(FUsers, "zoe");
    FAnn = nodes.AddChild(FUsers, "Ann");
    nodes.AddChild(FAnn, "write");
    nodes.AddChild(FAnn, "Read");
    nodes.AddChild(FUsers, "ann");
    nodes.Add(FGroups, "admins");
    FTree.SetOnChange(TTVChangedEvent(&FSelections, &TSelections::Changed));
  }

  TSelections FSelections;
  TTreeView FTree{nullptr};
  TTreeNode* FUsers;
  TTreeNode* FGroups;
  TTreeNode* FAnn;
};

TEST_F(TreeViewTest, NodesStandInTreeOrder) {
  const std::vector<std::string> expected = {"users",    "  zoe", "  Ann",  "    write",
                                             "    Read", "  ann", "Groups", "admins"};
  EXPECT_EQ(Texts(FTree), expected);
  EXPECT_EQ(FTree.GetItems().GetCount(), 8);
  EXPECT_EQ(FTree.GetItems().GetItem(3)->GetText(), "write");
  EXPECT_THROW(FTree.GetItems().GetItem(8), rtl::EListError);
  EXPECT_EQ(FAnn->GetIndex(), 1);
  EXPECT_EQ(FAnn->GetLevel(), 1);
}

TEST_F(TreeViewTest, AlphaSortSortsEveryLevelWithoutCaseKeepingTies) {
  FTree.AlphaSort();
  const std::vector<std::string> expected = {"admins",   "Groups",    "users", "  Ann",
                                             "    Read", "    write", "  ann", "  zoe"};
  EXPECT_EQ(Texts(FTree), expected);
}

TEST_F(TreeViewTest, AlphaSortOfTheTopLevelOnly) {
  FTree.AlphaSort(false);
  EXPECT_EQ(Texts(FTree).front(), "admins");
  EXPECT_EQ(FUsers->GetItem(0)->GetText(), "zoe");
}

TEST_F(TreeViewTest, SelectingShowsTheNodeAndTellsOnce) {
  TTreeNode* write = FAnn->GetItem(0);
  EXPECT_FALSE(write->IsVisible());
  FTree.SetSelected(write);
  FTree.SetSelected(write);
  EXPECT_TRUE(write->IsVisible());
  EXPECT_TRUE(write->GetSelected());
  EXPECT_EQ(FSelections.Nodes, std::vector<TTreeNode*>{write});
  TTreeView other(nullptr);
  EXPECT_THROW(other.SetSelected(write), rtl::Exception);
  EXPECT_EQ(other.GetSelected(), nullptr);
}

TEST_F(TreeViewTest, DeletingClearsTheSelectionBelowIt) {
  FTree.SetSelected(FAnn->GetItem(1));
  FTree.GetItems().Delete(FGroups);
  EXPECT_NE(FTree.GetSelected(), nullptr);
  FTree.GetItems().Delete(FUsers);
  EXPECT_EQ(FTree.GetSelected(), nullptr);
  EXPECT_EQ(Texts(FTree), std::vector<std::string>{"admins"});
}

TEST_F(TreeViewTest, ExpandingAllShowsEveryRow) {
  EXPECT_EQ(FTree.VisibleNodes().size(), 3U);
  FTree.FullExpand();
  EXPECT_EQ(FTree.VisibleNodes().size(), 8U);
  FTree.FullCollapse();
  EXPECT_EQ(FTree.VisibleNodes().size(), 3U);
}

}  // namespace
}  // namespace desktop
