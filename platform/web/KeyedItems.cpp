// Keyed tree items and the hand-made mark of a selected one.
#include "platform/web/KeyedItems.h"

#include <memory>
#include <utility>

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Html.h"

namespace web {
namespace {

constexpr const char* kMarkOpen = "<span style=\"background-color:blue\">";
constexpr const char* kMarkClose = "</span>";

// One allocation for the key: a large tree makes and frees them by the ten thousand.
class TItemKey : public rtl::TObject {
  RTL_CLASS(TItemKey)

 public:
  explicit TItemKey(std::string key) : Key(std::move(key)) {}
  const std::string Key;
};

}  // namespace

const rtl::TClassInfo& TItemKey::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TItemKey, rtl::TObject>("TItemKey");
  return info;
}

TIWTreeViewItem* AddKeyedItem(TIWTreeView& tree, TIWTreeViewItem* parent, const std::string& key) {
  TIWTreeViewItem* item = tree.AddItem(parent, EscapeHtml(key));
  item->SetUserData(std::make_unique<TItemKey>(key));
  return item;
}

const std::string& KeyOf(const TIWTreeViewItem& item) {
  return static_cast<const TItemKey&>(*item.GetUserData()).Key;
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
