// Items by key.
#include "apps/demo/tests/TreeItems.h"

#include <gtest/gtest.h>

#include "platform/web/KeyedItems.h"

namespace demo::testing {

int ItemIndex(const web::TIWTreeView& tree, const std::string& key, const std::string& parent) {
  for (int i = 0; i < tree.GetItemCount(); ++i) {
    const web::TIWTreeViewItem& item = *tree.GetItem(i);
    const std::string_view parentKey =
        item.GetParent() != nullptr ? web::KeyOf(*item.GetParent()) : std::string_view();
    if (web::KeyOf(item) == key && parentKey == parent) {
      return i;
    }
  }
  ADD_FAILURE() << "no item " << parent << "/" << key;
  return -1;
}

}  // namespace demo::testing
