// The tree view: the flat item list, nested rendering and the browser-side state.
#include "platform/web/TreeView.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/web/Html.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

constexpr int kNone = -1;

std::optional<int> ParseId(std::string_view text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

// The browser-side state "o=3,5;s=120": identities of the expanded items and the scroll offset.
struct TreeState {
  std::unordered_set<int> Open;
  int Scroll = 0;
};

std::optional<TreeState> ParseTreeState(std::string_view text) {
  TreeState state;
  const size_t separator = text.find(";s=");
  if (text.substr(0, 2) != "o=" || separator == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view open = text.substr(2, separator - 2);
  const std::string_view scroll = text.substr(separator + 3);
  const auto result = std::from_chars(scroll.data(), scroll.data() + scroll.size(), state.Scroll);
  if (scroll.empty() || result.ec != std::errc() || result.ptr != scroll.data() + scroll.size() ||
      state.Scroll < 0) {
    return std::nullopt;
  }
  while (!open.empty()) {
    const size_t comma = open.find(',');
    const auto id = ParseId(open.substr(0, comma));
    if (!id) {
      return std::nullopt;
    }
    state.Open.insert(*id);
    open = comma == std::string_view::npos ? std::string_view() : open.substr(comma + 1);
  }
  return state;
}

}  // namespace

// --- TIWTreeViewItem ----------------------------------------------------------------------------

TIWTreeViewItem::TIWTreeViewItem(TIWTreeView& tree, TIWTreeViewItem* parent, int id)
    : FTree(tree), FParent(parent), FId(id) {}

const std::string& TIWTreeViewItem::GetImageURL(TIWTreeImageState state) const {
  return FImageURLs[static_cast<size_t>(state)];
}

void TIWTreeViewItem::SetImageURL(TIWTreeImageState state, std::string url) {
  FImageURLs[static_cast<size_t>(state)] = std::move(url);
}

// --- TIWTreeView --------------------------------------------------------------------------------

const rtl::TClassInfo& TIWTreeView::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TIWTreeView, TIWControl>("TIWTreeView")
                                          .Property("AutoIndent", &TIWTreeView::FAutoIndent)
                                          .Default(true)
                                          .Property("ClientExpand", &TIWTreeView::FClientExpand)
                                          .Default(true)
                                          .Property("Frame", &TIWTreeView::FFrame)
                                          .Default(false)
                                          .Property("ItemImageSize", &TIWTreeView::FItemImageSize)
                                          .Default(16)
                                          .Event("OnTreeItemClick", &TIWTreeView::FOnTreeItemClick);
  return info;
}

TIWTreeView::TIWTreeView(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

TIWTreeView::~TIWTreeView() = default;

TIWTreeViewItem* TIWTreeView::GetItem(int index) const {
  if (index < 0 || index >= GetItemCount()) {
    throw rtl::EListError("Tree item index out of bounds (" + std::to_string(index) + ")");
  }
  return FItems[static_cast<size_t>(index)].get();
}

TIWTreeViewItem* TIWTreeView::FindItemById(int id) const {
  // Items stand in creation order, so their identities ascend.
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), id,
                                   [](const auto& item, int value) { return item->FId < value; });
  return it != FItems.end() && (*it)->FId == id ? it->get() : nullptr;
}

TIWTreeViewItem* TIWTreeView::AddItem(TIWTreeViewItem* parent, std::string caption) {
  if (parent != nullptr && &parent->FTree != this) {
    throw EWebError("The parent item belongs to another tree than " + GetName());
  }
  auto item = std::make_unique<TIWTreeViewItem>(*this, parent, FNextId++);
  item->FIndex = GetItemCount();
  item->FCaption = std::move(caption);
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

void TIWTreeView::DeleteItem(int index) {
  GetItem(index);  // checks the index
  // A parent always stands before its children, so one pass from the item finds them all.
  std::vector<bool> removed(FItems.size(), false);
  for (size_t i = static_cast<size_t>(index); i < FItems.size(); ++i) {
    const TIWTreeViewItem* parent = FItems[i]->FParent;
    removed[i] = i == static_cast<size_t>(index) ||
                 (parent != nullptr && removed[static_cast<size_t>(parent->FIndex)]);
    if (removed[i] && FItems[i].get() == FSelectedItem) {
      SetSelectedItem(nullptr);
    }
  }
  size_t kept = static_cast<size_t>(index);
  for (size_t i = kept; i < FItems.size(); ++i) {
    if (!removed[i]) {
      FItems[kept++] = std::move(FItems[i]);
    }
  }
  FItems.resize(kept);
  Renumber(static_cast<size_t>(index));
}

void TIWTreeView::ClearItems() {
  SetSelectedItem(nullptr);
  FItems.clear();
}

void TIWTreeView::Renumber(size_t from) {
  for (size_t i = from; i < FItems.size(); ++i) {
    FItems[i]->FIndex = static_cast<int>(i);
  }
}

void TIWTreeView::SetSelectedItem(TIWTreeViewItem* item) {
  if (item != nullptr && &item->FTree != this) {
    throw EWebError("The selected item belongs to another tree than " + GetName());
  }
  FSelectedItem = item;
  FSelectedItemName = item != nullptr ? item->FName : std::string();
}

void TIWTreeView::RenderItems(THtmlWriter& html) const {
  // Child lists as first-child / next-sibling links, in list order.
  const size_t count = FItems.size();
  std::vector<int> firstChild(count, kNone), nextSibling(count, kNone), lastChild(count, kNone);
  int firstTop = kNone, lastTop = kNone;
  for (size_t i = 0; i < count; ++i) {
    const TIWTreeViewItem* parent = FItems[i]->FParent;
    int& first = parent != nullptr ? firstChild[static_cast<size_t>(parent->FIndex)] : firstTop;
    int& last = parent != nullptr ? lastChild[static_cast<size_t>(parent->FIndex)] : lastTop;
    (first == kNone ? first : nextSibling[static_cast<size_t>(last)]) = static_cast<int>(i);
    last = static_cast<int>(i);
  }
  // Depth-first without recursion, so a deep chain of items cannot exhaust the stack.
  std::vector<int> open;  // items whose <ul role="group"> is open
  int current = firstTop;
  while (current != kNone || !open.empty()) {
    if (current == kNone) {
      html.Close();  // the group
      html.Close();  // its item
      current = nextSibling[static_cast<size_t>(open.back())];
      open.pop_back();
      continue;
    }
    const TIWTreeViewItem& item = *FItems[static_cast<size_t>(current)];
    const bool parent = firstChild[static_cast<size_t>(current)] != kNone;
    const bool expanded = parent && (item.FExpanded || !FClientExpand);
    html.Open("li");
    html.Attribute("role", "treeitem");
    html.Attribute("data-i", item.FId);
    if (parent) {
      html.Attribute("aria-expanded", expanded ? "true" : "false");
    }
    if (&item == FSelectedItem) {
      html.Attribute("aria-selected", "true");
    }
    if (parent && FClientExpand) {
      html.Open("span");
      html.Attribute("class", "iw-tg");
      html.Attribute("aria-hidden", "true");
      html.Close();
    }
    const std::string& image = item.GetImageURL(!parent    ? TIWTreeImageState::Childless
                                                : expanded ? TIWTreeImageState::Expanded
                                                           : TIWTreeImageState::Collapsed);
    if (!image.empty()) {
      html.Open("img");
      html.Attribute("src", image);
      const std::string& other =
          item.GetImageURL(expanded ? TIWTreeImageState::Collapsed : TIWTreeImageState::Expanded);
      if (parent && FClientExpand && !other.empty() && other != image) {
        html.Attribute("data-alt", other);
      }
      html.Attribute("alt", "");
      html.Close();
    }
    html.Open("span");
    html.Attribute("class", "iw-c");
    std::string color = "color:";
    if (AppendCssColor(color, item.FFontColor)) {
      html.Attribute("style", color);
    }
    html.Raw(item.FCaption);  // markup by contract
    html.Close();
    if (parent) {
      html.Open("ul");
      html.Attribute("role", "group");
      open.push_back(current);
      current = firstChild[static_cast<size_t>(current)];
    } else {
      html.Close();
      current = nextSibling[static_cast<size_t>(current)];
    }
  }
}

void TIWTreeView::Render(TRenderContext& context) const {
  const bool clickable = context.IsEnabled(*this) && FOnTreeItemClick.Assigned();
  THtmlWriter& html = context.Html();
  html.Reserve(FItems.size() * 160);  // an item with a short caption and a picture: ~140 bytes
  TStyle style;
  GetFont().AppendCss(style);
  style.Pixels("--iw-img", FItemImageSize);
  std::string cssClass = "iw-tree";
  cssClass += FFrame ? " iw-frame" : "";
  cssClass += FAutoIndent ? "" : " iw-flat";
  context.OpenControl("div", *this, cssClass, style);
  html.Attribute("data-scroll", FScrollTop);
  html.Flag("data-click", clickable);
  html.Open("ul");
  html.Attribute("role", "tree");
  if (!clickable) {
    html.Attribute("aria-disabled", "true");
  }
  context.AccessibleName(*this);
  RenderItems(html);
  html.Close();
  html.Open("input");
  html.Attribute("type", "hidden");
  html.Attribute("name", GetName());
  html.Attribute("value", BrowserState());
  html.Close();
  html.Close();
  context.Record(*this, {.Actionable = clickable, .TakesValue = true, .ItemLimit = FNextId});
}

std::string TIWTreeView::BrowserState() const {
  std::string state = "o=";
  bool first = true;
  for (const auto& item : FItems) {
    if (item->FExpanded) {
      state += first ? "" : ",";
      AppendNumber(state, item->FId);
      first = false;
    }
  }
  state += ";s=";
  AppendNumber(state, FScrollTop);
  return state;
}

bool TIWTreeView::AcceptsValue(std::string_view value) const {
  return ParseTreeState(value).has_value();
}

void TIWTreeView::ApplyValue(const std::optional<std::string>& value) {
  const auto state = value ? ParseTreeState(*value) : std::nullopt;
  if (!state) {
    return;
  }
  for (const auto& item : FItems) {
    item->FExpanded = state->Open.count(item->FId) != 0;
  }
  FScrollTop = state->Scroll;
}

bool TIWTreeView::KnowsItem(std::string_view item, const TRenderedControl& rendered) const {
  const auto id = ParseId(item);
  return id && *id < rendered.ItemLimit && FindItemById(*id) != nullptr;
}

void TIWTreeView::FireEvent(std::string_view item, rtl::TStrings& /*params*/) {
  if (const auto id = ParseId(item)) {
    FOnTreeItemClick(this, FindItemById(*id));
  }
}

}  // namespace web
