// Tree items that stand for a name people typed: the item keeps the plain name as its key and
// shows it escaped, since a tree renders captions as markup. Pages
// read names only from keys. A page that marks its selected item by hand shows it as white text
// on a blue band, and gives an item that loses the mark its blue text and plain caption back.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <string_view>

#include "platform/web/TreeView.h"

namespace web {

// Appends an item under `parent` (null: at the top level) whose key is `key` and whose caption is
// the key escaped.
TIWTreeViewItem* AddKeyedItem(TIWTreeView& tree, TIWTreeViewItem* parent, std::string_view key);
// The key of an item made by AddKeyedItem; the view is good until its tree changes.
std::string_view KeyOf(const TIWTreeViewItem& item);
// Gives the item the picture for every state, or for the childless state only.
void SetItemImage(TIWTreeViewItem& item, const std::string& url, bool allStates);
// White text, the escaped key inside the band's markup.
void MarkSelected(TIWTreeViewItem& item);
// Blue text, the escaped key.
void UnmarkSelected(TIWTreeViewItem& item);

}  // namespace web

#pragma GCC visibility pop
