// Keyed tree items and the hand-made mark of a selected one.
#include "platform/web/KeyedItems.h"

#include "platform/web/Html.h"

namespace web {
namespace {

constexpr const char* kMarkOpen = "<span style=\"background-color:blue\">";
constexpr const char* kMarkClose = "</span>";

}  // namespace

TIWTreeViewItem* AddKeyedItem(TIWTreeView& tree, TIWTreeViewItem* parent, std::string_view key) {
  TIWTreeViewItem* item =
      NeedsEscaping(key) ? tree.AddItem(parent, EscapeHtml(key)) : tree.AddItem(parent, key);
  item->SetKey(key);  // most names need no escaping: caption and key are then one text
  return item;
}

std::string_view KeyOf(const TIWTreeViewItem& item) {
  return item.GetKey();
}

void SetItemImage(TIWTreeViewItem& item, const std::string& url, bool allStates) {
  item.SetImageURL(TIWTreeImageState::Childless, url);
  if (allStates) {
    item.SetImageURL(TIWTreeImageState::Collapsed, url);
    item.SetImageURL(TIWTreeImageState::Expanded, url);
  }
}

void MarkSelected(TIWTreeViewItem& item) {
  item.SetFontColor(clWhite);
  item.SetCaption(kMarkOpen + EscapeHtml(KeyOf(item)) + kMarkClose);
}

void UnmarkSelected(TIWTreeViewItem& item) {
  item.SetFontColor(clBlue);
  item.SetCaption(EscapeHtml(KeyOf(item)));
}

}  // namespace web
