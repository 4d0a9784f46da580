// Tree views of desktop forms: nodes with a text, a non-owned data pointer, image and
// selected-image indices and an expanded state, each owning its children. The tree view owns its
// nodes (TTreeNodes) and remembers the selected one, which deleting that node clears.
#pragma once
#pragma GCC visibility push(default)

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/Controls.h"

namespace desktop {

class TTreeView;

class TTreeNode {
 public:
  TTreeNode(TTreeView& tree, TTreeNode* parent, std::string text);
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  const std::string& GetText() const { return FText; }
  void SetText(std::string value) { FText = std::move(value); }
  // Not owned: whatever the form's code keeps with the node.
  void* GetData() const { return FData; }
  void SetData(void* value) { FData = value; }
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value) { FImageIndex = value; }
  int GetSelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int value) { FSelectedIndex = value; }
  bool GetExpanded() const { return FExpanded; }
  void SetExpanded(bool value) { FExpanded = value; }
  void Expand(bool recurse);
  void Collapse(bool recurse);

  TTreeView& GetTreeView() const { return FTree; }
  TTreeNode* GetParent() const { return FParent; }
  int GetCount() const { return static_cast<int>(FChildren.size()); }
  bool HasChildren() const { return !FChildren.empty(); }
  // Raises rtl::EListError outside 0 to GetCount() - 1.
  TTreeNode* GetItem(int index) const;
  // The position among its siblings.
  int GetIndex() const;
  // 0 for a top-level node.
  int GetLevel() const;
  // Whether every ancestor is expanded, so that the node is on a shown row.
  bool IsVisible() const;
  bool GetSelected() const;

 private:
  friend class TTreeNodes;
  friend class TTreeView;

  TTreeView& FTree;
  TTreeNode* FParent;
  std::string FText;
  void* FData = nullptr;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  bool FExpanded = false;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
};

// The nodes of a tree view, top-level ones in order, each followed by its descendants.
class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView& tree) : FTree(tree) {}

  // Adds a node after the last sibling of `sibling` (a top-level node when `sibling` is null).
  TTreeNode* Add(TTreeNode* sibling, std::string text);
  // Adds a node after the last child of `parent` (a top-level node when `parent` is null).
  TTreeNode* AddChild(TTreeNode* parent, std::string text);
  TTreeNode* AddChildObject(TTreeNode* parent, std::string text, void* data);
  // Deletes `node` with its descendants; the selection is cleared when it was among them.
  void Delete(TTreeNode* node);
  void Clear();

  // Every node, top-level and below.
  int GetCount() const;
  // The node at `index` in tree order; raises rtl::EListError outside 0 to GetCount() - 1.
  TTreeNode* GetItem(int index) const;
  TTreeNode* GetFirstNode() const { return FTop.empty() ? nullptr : FTop.front().get(); }
  const std::vector<std::unique_ptr<TTreeNode>>& TopLevel() const { return FTop; }
  // Calls `visit` for every node in tree order.
  void ForEach(const std::function<void(TTreeNode&)>& visit) const;

 private:
  friend class TTreeView;
  std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent);

  TTreeView& FTree;
  std::vector<std::unique_ptr<TTreeNode>> FTop;
};

using TTVChangedEvent = rtl::TEvent<rtl::TObject*, TTreeNode*>;

class TTreeView : public TControl {
  RTL_CLASS(TTreeView)

 public:
  explicit TTreeView(rtl::TComponent* AOwner);
  ~TTreeView() override;

  TTreeNodes& GetItems() { return FItems; }
  const TTreeNodes& GetItems() const { return FItems; }
  TTreeNode* GetSelected() const { return FSelected; }
  // Selects `node` (null clears the selection), expands its ancestors so that it is shown and
  // runs OnChange when the selection changed.
  void SetSelected(TTreeNode* node);
  void FullExpand();
  void FullCollapse();
  // Sorts the nodes by text, without regard to case, on every level (or the top one only);
  // nodes of equal text keep their order.
  void AlphaSort(bool recurse = true);
  // The nodes on shown rows, in row order.
  std::vector<TTreeNode*> VisibleNodes() const;

  const TTVChangedEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TTVChangedEvent value) { FOnChange = std::move(value); }
  const rtl::TNotifyEvent& GetOnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(rtl::TNotifyEvent value) { FOnDblClick = std::move(value); }
  // Selects `node` and runs OnDblClick, as a double-click on it does.
  void DoubleClick(TTreeNode* node);

 protected:
  bool TakesInput() const override { return FItems.GetFirstNode() != nullptr; }

 private:
  friend class TTreeNodes;
  TTreeNodes FItems{*this};
  TTreeNode* FSelected = nullptr;  // one of FItems' nodes; cleared when it is deleted
  TTVChangedEvent FOnChange;
  rtl::TNotifyEvent FOnDblClick;
};

}  // namespace desktop

#pragma GCC visibility pop
