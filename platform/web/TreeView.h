// The tree view. Its items are not components: the tree owns a flat list in the order of
// creation, top-level and child items together, each knowing its parent; an item's position in
// that list is its index. Every item also has an identity that the tree never gives again, so a
// click on an item of an old page can never land on a newer item that took its index.
// Captions are markup by contract: whoever fills a tree escapes untrusted text first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/web/Control.h"

namespace web {

class TIWTreeView;

enum class TIWTreeImageState { Collapsed, Expanded, Childless };

class TIWTreeViewItem : public rtl::TObject {
 public:
  TIWTreeViewItem(TIWTreeView& tree, TIWTreeViewItem* parent, int id);

  TIWTreeView& GetTreeView() const { return FTree; }
  TIWTreeViewItem* GetParent() const { return FParent; }
  // Position in the tree's flat list.
  int GetIndex() const { return FIndex; }
  // Identity within the tree, never reused.
  int GetId() const { return FId; }

  // Rendered as markup.
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  const std::string& GetName() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }
  int GetTag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  // clNone: the tree's font colour.
  TColor GetFontColor() const { return FFontColor; }
  void SetFontColor(TColor value) { FFontColor = value; }
  // Owned by the item and freed with it.
  rtl::TObject* GetUserData() const { return FUserData.get(); }
  void SetUserData(std::unique_ptr<rtl::TObject> value) { FUserData = std::move(value); }
  // The picture's URL in each state; empty for none.
  const std::string& GetImageURL(TIWTreeImageState state) const;
  void SetImageURL(TIWTreeImageState state, std::string url);
  // Whether the item shows its children; the browser changes it and tells the server with the
  // next post-back.
  bool GetExpanded() const { return FExpanded; }
  void SetExpanded(bool value) { FExpanded = value; }

 private:
  friend class TIWTreeView;
  TIWTreeView& FTree;
  TIWTreeViewItem* FParent;
  int FId;
  int FIndex = 0;
  std::string FCaption;
  std::string FName;
  int FTag = 0;
  TColor FFontColor = clNone;
  std::unique_ptr<rtl::TObject> FUserData;
  std::string FImageURLs[3];
  bool FExpanded = false;
};

using TIWTreeItemEvent = rtl::TEvent<rtl::TObject*, TIWTreeViewItem*>;

class TIWTreeView : public TIWControl {
  RTL_CLASS(TIWTreeView)

 public:
  explicit TIWTreeView(rtl::TComponent* AOwner);
  ~TIWTreeView() override;

  // The flat item list.
  int GetItemCount() const { return static_cast<int>(FItems.size()); }
  // Raises EListError for an index outside the list.
  TIWTreeViewItem* GetItem(int index) const;
  // The item of that identity, or null.
  TIWTreeViewItem* FindItemById(int id) const;
  // Appends an item under `parent` (an item of this tree) or, when null, at the top level.
  TIWTreeViewItem* AddItem(TIWTreeViewItem* parent, std::string caption = {});
  // Removes the item at `index` together with its descendants; the items after them move up.
  // A removed selected item leaves the tree without selection.
  void DeleteItem(int index);
  void ClearItems();

  // The selected item; setting it also records its name (empty for null).
  TIWTreeViewItem* GetSelectedItem() const { return FSelectedItem; }
  void SetSelectedItem(TIWTreeViewItem* item);
  const std::string& GetSelectedItemName() const { return FSelectedItemName; }
  void SetSelectedItemName(std::string value) { FSelectedItemName = std::move(value); }

  // Children are indented below their parent.
  bool GetAutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool value) { FAutoIndent = value; }
  // Items with children expand and collapse in the browser; otherwise all stand expanded.
  bool GetClientExpand() const { return FClientExpand; }
  void SetClientExpand(bool value) { FClientExpand = value; }
  bool GetFrame() const { return FFrame; }
  void SetFrame(bool value) { FFrame = value; }
  // Pixels of the square item pictures.
  int GetItemImageSize() const { return FItemImageSize; }
  void SetItemImageSize(int value) { FItemImageSize = value; }
  // The scroll position the browser reported with the last post-back.
  int GetScrollTop() const { return FScrollTop; }
  const TIWTreeItemEvent& GetOnTreeItemClick() const { return FOnTreeItemClick; }
  void SetOnTreeItemClick(TIWTreeItemEvent value) { FOnTreeItemClick = std::move(value); }

  void Render(TRenderContext& context) const override;
  bool AcceptsValue(std::string_view value) const override;
  void ApplyValue(const std::optional<std::string>& value) override;
  bool KnowsItem(std::string_view item, const TRenderedControl& rendered) const override;
  void FireEvent(std::string_view item, rtl::TStrings& params) override;

 private:
  void Renumber(size_t from);
  void RenderItems(THtmlWriter& html) const;
  // The value of the hidden input that carries the expanded items and the scroll offset.
  std::string BrowserState() const;

  std::vector<std::unique_ptr<TIWTreeViewItem>> FItems;
  int FNextId = 1;
  TIWTreeViewItem* FSelectedItem = nullptr;
  std::string FSelectedItemName;
  bool FAutoIndent = true;
  bool FClientExpand = true;
  bool FFrame = false;
  int FItemImageSize = 16;
  int FScrollTop = 0;
  TIWTreeItemEvent FOnTreeItemClick;
};

}  // namespace web
