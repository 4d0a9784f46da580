// The tree view. Its items are not components: the tree owns a flat list in the order of
// creation, top-level and child items together, each knowing its parent; an item's position in
// that list is its index. Every item also has an identity that the tree never gives again, so a
// click on an item of an old page can never land on a newer item that took its index.
// Captions are markup by contract: whoever fills a tree escapes untrusted text first.
//
// A large tree is cheap to hold and to show. An item is 32 bytes plus its caption: its texts live
// in one store of the tree (a caption equal to the item's key is kept once), its font colour and
// pictures are indexes into small tables of the tree, and what few items have beyond that (own
// names, tags, user data) lives beside the list. The page shows a window of rows: the top-level
// items around the scroll position, with the children of the expanded ones, and the scroll bar
// kept true by padding for the rows above and below; the browser asks for other rows as it
// scrolls, expands or searches (RenderRowList), and only items it was sent can be clicked.
#pragma once
#pragma GCC visibility push(default)

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/web/Control.h"

namespace web {

class TIWTreeView;

enum class TIWTreeImageState { Collapsed, Expanded, Childless };

// What the browser holds of a tree besides its rows: the identities of the expanded items and
// the scroll offset, which travel in the hidden field named after the tree ("o=3,5;s=120").
struct TTreeState {
  std::vector<int> Open;  // ascending, each once
  int Scroll = 0;

  // Nullopt for a text that is not such a state.
  static std::optional<TTreeState> Parse(std::string_view text);
  std::string Text() const;
  bool IsOpen(int id) const;
};

class TIWTreeViewItem {
 public:
  // Framework: items are made by TIWTreeView::AddItem.
  TIWTreeViewItem(TIWTreeView& tree, int parentIndex, int id, int index);

  TIWTreeView& GetTreeView() const { return *FTree; }
  TIWTreeViewItem* GetParent() const;
  // Position in the tree's flat list.
  int GetIndex() const { return FIndex; }
  // Identity within the tree, never reused.
  int GetId() const { return FId; }

  // Rendered as markup. The view is good until the item or its tree changes.
  std::string_view GetCaption() const;
  void SetCaption(std::string_view value);
  // The plain text the item stands for (a name people typed), empty when it has none; typing the
  // start of it in the browser finds the item. A caption equal to it is kept once.
  std::string_view GetKey() const;
  void SetKey(std::string_view value);
  // A name made of the tree's name and a number ("tvUsers12") keeps only the number, and so
  // follows the tree's name.
  std::string GetName() const;
  void SetName(std::string_view value);
  // Names the item after the tree and `number`, as SetName of that name would.
  void SetNameNumber(int number);
  int GetTag() const;
  void SetTag(int value);
  // clNone: the tree's font colour.
  TColor GetFontColor() const;
  void SetFontColor(TColor value);
  // Owned by the item and freed with it.
  rtl::TObject* GetUserData() const;
  void SetUserData(std::unique_ptr<rtl::TObject> value);
  // The picture's URL in each state; empty for none.
  const std::string& GetImageURL(TIWTreeImageState state) const;
  void SetImageURL(TIWTreeImageState state, const std::string& url);
  // Whether the item shows its children; the browser changes it and tells the server with the
  // next post-back.
  bool GetExpanded() const;
  void SetExpanded(bool value);
  // Whether some item has this one as its parent.
  bool HasChildren() const;

 private:
  friend class TIWTreeView;

  TIWTreeView* FTree;
  int32_t FId;
  int32_t FIndex;
  int32_t FParent;  // index of the parent; -1 at the top level
  uint32_t FText;   // where the key (or, without one, the caption) starts in the tree's store
  int32_t FNumber;  // of a name made of the tree's name and a number
  uint16_t FColor;  // index into the tree's colours
  uint8_t FImages;  // index into the tree's picture sets
  uint8_t FFlags;
};

using TIWTreeItemEvent = rtl::TEvent<rtl::TObject*, TIWTreeViewItem*>;

class TIWTreeView : public TIWControl {
  RTL_CLASS(TIWTreeView)

 public:
  explicit TIWTreeView(rtl::TComponent* AOwner);
  ~TIWTreeView() override;

  // The flat item list. Adding items leaves the addresses of the others as they were; deleting
  // moves the items after the deleted ones, and a pointer to one of them then names another.
  int GetItemCount() const { return static_cast<int>(FItems.size()); }
  // Raises EListError for an index outside the list.
  TIWTreeViewItem* GetItem(int index) const;
  // The item of that identity, or null.
  TIWTreeViewItem* FindItemById(int id) const;
  // Appends an item under `parent` (an item of this tree) or, when null, at the top level.
  TIWTreeViewItem* AddItem(TIWTreeViewItem* parent, std::string_view caption = {});
  // Removes the item at `index` together with its descendants; the items after them move up.
  // A removed selected item leaves the tree without selection.
  void DeleteItem(int index);
  void ClearItems();

  // The selected item; setting it also records its name (empty for null).
  TIWTreeViewItem* GetSelectedItem() const;
  void SetSelectedItem(TIWTreeViewItem* item);
  const std::string& GetSelectedItemName() const { return FSelectedItemName; }
  void SetSelectedItemName(std::string value) { FSelectedItemName = std::move(value); }

  // Children are indented below their parent.
  bool GetAutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool value) {
    FAutoIndent = value;
    RowsChanged();
  }
  // Items with children expand and collapse in the browser; otherwise all stand expanded.
  bool GetClientExpand() const { return FClientExpand; }
  void SetClientExpand(bool value) {
    FClientExpand = value;
    RowsChanged();
  }
  bool GetFrame() const { return FFrame; }
  void SetFrame(bool value) { FFrame = value; }
  // Pixels of the square item pictures.
  int GetItemImageSize() const { return FItemImageSize; }
  void SetItemImageSize(int value) { FItemImageSize = value; }
  // The scroll position the browser reported with the last post-back.
  int GetScrollTop() const { return FScrollTop; }
  const TIWTreeItemEvent& GetOnTreeItemClick() const { return FOnTreeItemClick; }
  void SetOnTreeItemClick(TIWTreeItemEvent value) { FOnTreeItemClick = std::move(value); }

  // Pixels of one row; every row has this height, so that rows not sent still take their place.
  int RowHeight() const;
  // The number of rows the tree shows under `state`, and the row an item stands in (-1 when a
  // collapsed parent hides it).
  int RowCount(const TTreeState& state) const;
  int RowOf(const TIWTreeViewItem& item, const TTreeState& state) const;
  // The identity of the item in row `row`; 0 past the last row.
  int ItemAtRow(const TTreeState& state, int row) const;
  // The row of the first item after row `after` (wrapping around) whose key, or caption without
  // its markup, starts with `prefix` in any letter case; nullopt when none does.
  std::optional<int> FindRow(const TTreeState& state, int after, std::string_view prefix) const;
  // Writes the list element (id "<name>-rows") with the window of rows the browser is sent under
  // `state`: around `anchor` when it is a row, else around the scroll position, kept where the
  // browser's window (`held`, may be null) still covers the view. The items written are added to
  // `rendered`, which also learns where the window starts.
  void RenderRowList(TRenderContext& context, const TTreeState& state, int anchor, bool clickable,
                     const TRenderedControl* held, TRenderedControl& rendered) const;

  void Render(TRenderContext& context) const override;
  void AddPageRules(std::set<std::string>& rules) const override;
  bool AcceptsValue(std::string_view value) const override;
  void ApplyValue(const std::optional<std::string>& value) override;
  bool KnowsItem(std::string_view item, const TRenderedControl& rendered) const override;
  void FireEvent(std::string_view item, rtl::TStrings& params) override;

 private:
  friend class TIWTreeViewItem;

  // The texts of the items: each as its length (a varint) followed by its bytes.
  class TTextStore {
   public:
    uint32_t Add(std::string_view text);
    std::string_view Get(uint32_t at) const;
    void Drop(uint32_t at) { FGarbage += Get(at).size() + 1; }
    size_t Garbage() const { return FGarbage; }
    size_t Size() const { return FBytes.size(); }
    void Clear();

   private:
    std::string FBytes;
    size_t FGarbage = 0;
  };
  // What few items have beyond the compact part, by identity.
  struct TItemExtras {
    std::string Caption;  // a caption unlike the stored text
    std::string Name;     // a name not made of the tree's name and a number
    int Tag = 0;
    std::unique_ptr<rtl::TObject> UserData;
  };
  struct TRow {
    int Index;
    int Level;     // 1 at the top
    int Position;  // 1-based among its siblings
    int Siblings;
  };
  using TRowVisitor = std::function<bool(int row, const TRow& at)>;

  TItemExtras& ExtrasOf(const TIWTreeViewItem& item);
  const TItemExtras* FindExtras(const TIWTreeViewItem& item) const;
  uint16_t ColorIndex(TColor color);
  uint8_t ImageSetIndex(const std::array<std::string, 3>& urls);
  // The index of the set `from` with the picture of `state` replaced by `url`.
  uint8_t ImageSetWith(uint8_t from, size_t state, const std::string& url);
  uint8_t LookUpImageSetWith(uint8_t from, size_t state, const std::string& url);
  void ShapeChanged();
  // Something rows show changed: the rows written last are not written again as they were.
  void RowsChanged() {
    ++FRowsVersion;
    FChangedRows.clear();
  }
  // Only what the row of the item of identity `id` shows changed: the next window that is the
  // same as the last one written writes that row again and copies the others.
  void RowChanged(int id);
  // The top-level items and the children of an item, by index, built when first needed after a
  // change of the list.
  int TopCount() const;
  int TopAt(int position) const;
  int TopPosition(int index) const;
  const std::vector<int>& ChildrenOf(int index) const;
  bool IsOpen(const TIWTreeViewItem& item, const TTreeState& state) const;
  // The rows below an expanded item.
  int RowsBelow(int index, const TTreeState& state) const;
  // Calls `visit` for each row from `first` on, in order, until it returns false.
  void VisitRows(const TTreeState& state, int first, const TRowVisitor& visit) const;
  void WriteRow(THtmlWriter& html, const TRow& row, const TTreeState& state) const;
  TTreeState OwnState() const;
  // Rewrites the text store without the texts of changed and deleted items.
  void CompactTexts();
  void DropExtrasIfEmpty(TIWTreeViewItem& item);

  std::deque<TIWTreeViewItem> FItems;
  TTextStore FTexts;
  std::unordered_map<int, TItemExtras> FExtras;
  std::vector<TColor> FColors{clNone};
  std::vector<std::array<std::string, 3>> FImageSets{{}};
  std::vector<std::array<std::string, 3>> FImageClasses{{}};  // the style sheet's class of each
  std::vector<std::string> FPageRules;  // the style sheet's rule of each picture of the sets
  // The steps items took from one picture set to another, by changing one picture.
  struct TImageStep {
    uint8_t From;
    size_t State;
    std::string Url;
    uint8_t To;
  };
  std::vector<TImageStep> FImageSteps;
  std::set<int> FOpen;  // identities of the expanded items
  int FNextId = 1;
  int FSelectedId = 0;
  std::string FSelectedItemName;
  bool FAutoIndent = true;
  bool FClientExpand = true;
  bool FFrame = false;
  int FItemImageSize = 16;
  int FScrollTop = 0;
  TIWTreeItemEvent FOnTreeItemClick;
  // The rows written last, written again as they were while nothing they show changed: an
  // answer renders every tree, and most events change none of their rows.
  struct TWrittenRows {
    uint64_t Version = 0;  // of the rows; 0 before any
    std::vector<int> Open;
    int First = 0;
    int Count = 0;
    std::string Markup;
    std::vector<TRow> Rows;
    std::vector<TSpan> Spans;  // from the markup's start
    std::vector<uint64_t> Hashes;
    std::vector<int> Ids;
  };
  // Writes the rows of the window from `first` on, or copies them when written so before.
  void WriteRows(THtmlWriter& html, const TTreeState& state, int first, int count,
                 TRenderedList& list) const;
  // Writes again the rows of the window written last whose items changed alone.
  void RewriteChangedRows(const TTreeState& state) const;
  uint64_t FRowsVersion = 1;
  mutable TWrittenRows FWrittenRows;
  // Identities of the items whose rows changed since the last window was written, when nothing
  // else did.
  mutable std::vector<int> FChangedRows;
  // Built from the list when first needed, dropped when the list changes.
  mutable bool FShapeKnown = false;
  mutable bool FAllTopLevel = true;
  mutable std::vector<int> FTops;
  mutable std::unordered_map<int, std::vector<int>> FChildren;
};

}  // namespace web

#pragma GCC visibility pop
