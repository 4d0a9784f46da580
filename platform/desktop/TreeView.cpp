// Tree nodes and their list: adding and deleting below a parent, tree-order walks, expansion and
// the case-blind sort on every level.
#include "platform/desktop/TreeView.h"

#include <algorithm>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace desktop {
namespace {

using TNodeList = std::vector<std::unique_ptr<TTreeNode>>;

void SortLevel(TNodeList& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
    return rtl::CompareText(a->GetText(), b->GetText()) < 0;
  });
}

}  // namespace

TTreeNode::TTreeNode(TTreeView& tree, TTreeNode* parent, std::string text)
    : FTree(tree), FParent(parent), FText(std::move(text)) {}

void TTreeNode::Expand(bool recurse) {
  FExpanded = true;
  if (recurse) {
    for (const auto& child : FChildren) {
      child->Expand(true);
    }
  }
}

void TTreeNode::Collapse(bool recurse) {
  FExpanded = false;
  if (recurse) {
    for (const auto& child : FChildren) {
      child->Collapse(true);
    }
  }
}

TTreeNode* TTreeNode::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) {
    throw rtl::EListError("Tree node " + FText + " has no child " + std::to_string(index));
  }
  return FChildren[static_cast<size_t>(index)].get();
}

int TTreeNode::GetIndex() const {
  const TNodeList& siblings = FParent != nullptr ? FParent->FChildren : FTree.GetItems().TopLevel();
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int TTreeNode::GetLevel() const {
  return FParent == nullptr ? 0 : FParent->GetLevel() + 1;
}

bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = FParent; p != nullptr; p = p->FParent) {
    if (!p->FExpanded) {
      return false;
    }
  }
  return true;
}

bool TTreeNode::GetSelected() const {
  return FTree.GetSelected() == this;
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
  return parent != nullptr ? parent->FChildren : FTop;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, std::string text) {
  return AddChild(sibling != nullptr ? sibling->GetParent() : nullptr, std::move(text));
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, std::string text) {
  return AddChildObject(parent, std::move(text), nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, std::string text, void* data) {
  if (parent != nullptr && &parent->GetTreeView() != &FTree) {
    throw rtl::Exception("The node " + parent->GetText() + " belongs to another tree view");
  }
  auto node = std::make_unique<TTreeNode>(FTree, parent, std::move(text));
  node->SetData(data);
  return SiblingsOf(parent).emplace_back(std::move(node)).get();
}

void TTreeNodes::Delete(TTreeNode* node) {
  for (const TTreeNode* p = FTree.FSelected; p != nullptr; p = p->GetParent()) {
    if (p == node) {
      FTree.FSelected = nullptr;
      break;
    }
  }
  TNodeList& siblings = SiblingsOf(node->GetParent());
  std::erase_if(siblings, [node](const auto& n) { return n.get() == node; });
}

void TTreeNodes::Clear() {
  FTree.FSelected = nullptr;
  FTop.clear();
}

void TTreeNodes::ForEach(const std::function<void(TTreeNode&)>& visit) const {
  const std::function<void(const TNodeList&)> walk = [&](const TNodeList& nodes) {
    for (const auto& node : nodes) {
      visit(*node);
      walk(node->FChildren);
    }
  };
  walk(FTop);
}

int TTreeNodes::GetCount() const {
  int count = 0;
  ForEach([&count](TTreeNode&) { ++count; });
  return count;
}

TTreeNode* TTreeNodes::GetItem(int index) const {
  TTreeNode* found = nullptr;
  int at = 0;
  ForEach([&](TTreeNode& node) {
    if (at++ == index) {
      found = &node;
    }
  });
  if (found == nullptr) {
    throw rtl::EListError("The tree view " + FTree.GetName() + " has no node " +
                          std::to_string(index));
  }
  return found;
}

TTreeView::TTreeView(rtl::TComponent* AOwner) : TControl(AOwner) {}

// The nodes go before the component's own members, so the selection never points at a freed one.
TTreeView::~TTreeView() {
  FItems.Clear();
}

void TTreeView::SetSelected(TTreeNode* node) {
  if (node != nullptr && &node->GetTreeView() != this) {
    throw rtl::Exception("The node " + node->GetText() + " belongs to another tree view");
  }
  for (TTreeNode* p = node != nullptr ? node->GetParent() : nullptr; p != nullptr;
       p = p->GetParent()) {
    p->SetExpanded(true);
  }
  if (node == FSelected) {
    return;
  }
  FSelected = node;
  FOnChange(this, node);
}

void TTreeView::FullExpand() {
  FItems.ForEach([](TTreeNode& node) { node.SetExpanded(true); });
}

void TTreeView::FullCollapse() {
  FItems.ForEach([](TTreeNode& node) { node.SetExpanded(false); });
}

void TTreeView::AlphaSort(bool recurse) {
  SortLevel(FItems.FTop);
  if (recurse) {
    FItems.ForEach([](TTreeNode& node) { SortLevel(node.FChildren); });
  }
}

std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> rows;
  FItems.ForEach([&rows](TTreeNode& node) {
    if (node.IsVisible()) {
      rows.push_back(&node);
    }
  });
  return rows;
}

void TTreeView::DoubleClick(TTreeNode* node) {
  SetSelected(node);
  FOnDblClick(this);
}

const rtl::TClassInfo& TTreeView::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TTreeView, TControl>("TTreeView")
                                          .Event("OnChange", &TTreeView::FOnChange)
                                          .Event("OnDblClick", &TTreeView::FOnDblClick);
  return info;
}

}  // namespace desktop
