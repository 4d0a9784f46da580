// The tree view: the compact item list, the rows it shows under a browser state, the window of
// rows a page is sent, and the browser-side state.
#include "platform/web/TreeView.h"

#include <algorithm>
#include <charconv>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/web/Html.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

constexpr uint8_t kHasKey = 1;        // the text at FText is the key
constexpr uint8_t kOwnCaption = 2;    // the caption differs from the key: it is in the extras
constexpr uint8_t kNumberedName = 4;  // the name is the tree's name and FNumber
constexpr uint8_t kHasExtras = 8;     // the item has an entry beside the list
constexpr uint8_t kHasChildren = 16;

// Rows sent beyond each edge of the view, so that scrolling a little or moving with the arrow
// keys needs no new rows.
constexpr int kWindowMargin = 20;
// Text boxes' line height for the tree's font, when its size is not set (10pt).
constexpr int kDefaultFontPixels = 13;

std::optional<int> ParseId(std::string_view text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

// A name made of `prefix` and a decimal number as std::to_string writes it; nullopt otherwise.
std::optional<int> NumberAfter(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(prefix.size());
  int value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Only the digits of the number as it is written: no sign, no leading zero.
  if (digits.empty() || digits[0] < '0' || digits[0] > '9' ||
      (digits[0] == '0' && digits.size() > 1) || result.ec != std::errc() ||
      result.ptr != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

// The text a caption shows: its markup removed and the renderer's references decoded.
std::string PlainText(std::string_view markup) {
  static constexpr std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string text;
  bool inTag = false;
  for (size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (inTag || c == '<') {
      inTag = c != '>';
      continue;
    }
    const auto* reference =
        std::find_if(std::begin(kReferences), std::end(kReferences),
                     [&](const auto& r) { return markup.substr(i, r.first.size()) == r.first; });
    if (c == '&' && reference != std::end(kReferences)) {
      text += reference->second;
      i += reference->first.size() - 1;
    } else {
      text += c;
    }
  }
  return text;
}

bool StartsWithInAnyCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

// The index of `value` in a tree's small table, appended when new; raises EWebError with the
// message `tooMany` makes rather than grow the table past `limit` entries.
template <class T, class Message>
size_t IndexIn(std::vector<T>& table, const T& value, size_t limit, const Message& tooMany) {
  const auto it = std::find(table.begin(), table.end(), value);
  if (it != table.end()) {
    return static_cast<size_t>(it - table.begin());
  }
  if (table.size() >= limit) {
    throw EWebError(tooMany());
  }
  table.push_back(value);
  return table.size() - 1;
}

// The style sheet's class of a picture: one class per URL, the same on every page.
std::string ImageClass(const std::string& url) {
  if (url.empty()) {
    return {};
  }
  uint32_t hash = 2166136261u;  // 32-bit FNV-1a
  for (const unsigned char c : url) {
    hash = (hash ^ c) * 16777619u;
  }
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, hash, 16);
  return "iw-m" + std::string(text, result.ptr);
}

// `url` inside a CSS string: everything but letters, digits and a few marks as an escape, so
// that it cannot end the string, the rule or the style element.
std::string CssUrl(const std::string& url) {
  std::string out = "url(\"";
  for (const unsigned char c : url) {
    if (std::isalnum(c) != 0 ||
        std::string_view("/._-").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      const auto result = std::to_chars(escape, escape + sizeof escape, c, 16);
      out += '\\';
      out.append(escape, result.ptr);
      out += ' ';
    }
  }
  return out + "\")";
}

}  // namespace

// --- TTreeState ---------------------------------------------------------------------------------

std::optional<TTreeState> TTreeState::Parse(std::string_view text) {
  TTreeState state;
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
    state.Open.push_back(*id);
    open = comma == std::string_view::npos ? std::string_view() : open.substr(comma + 1);
  }
  std::sort(state.Open.begin(), state.Open.end());
  state.Open.erase(std::unique(state.Open.begin(), state.Open.end()), state.Open.end());
  return state;
}

std::string TTreeState::Text() const {
  std::string text = "o=";
  for (size_t i = 0; i < Open.size(); ++i) {
    text += i == 0 ? "" : ",";
    AppendNumber(text, Open[i]);
  }
  text += ";s=";
  AppendNumber(text, Scroll);
  return text;
}

bool TTreeState::IsOpen(int id) const {
  return std::binary_search(Open.begin(), Open.end(), id);
}

// --- TTextStore ---------------------------------------------------------------------------------

uint32_t TIWTreeView::TTextStore::Add(std::string_view text) {
  const size_t at = FBytes.size();
  if (at + text.size() + 5 > UINT32_MAX) {
    throw EWebError("A tree's captions cannot exceed 4 GB");
  }
  for (size_t length = text.size();; length >>= 7) {
    const bool more = length >= 0x80;
    FBytes += static_cast<char>((length & 0x7F) | (more ? 0x80 : 0));
    if (!more) {
      break;
    }
  }
  FBytes.append(text);
  return static_cast<uint32_t>(at);
}

std::string_view TIWTreeView::TTextStore::Get(uint32_t at) const {
  size_t length = 0;
  int shift = 0;
  for (;; shift += 7) {
    const auto byte = static_cast<unsigned char>(FBytes[at++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      break;
    }
  }
  return std::string_view(FBytes).substr(at, length);
}

void TIWTreeView::TTextStore::Clear() {
  FBytes = std::string();
  FGarbage = 0;
}

// --- TIWTreeViewItem ----------------------------------------------------------------------------

TIWTreeViewItem::TIWTreeViewItem(TIWTreeView& tree, int parentIndex, int id, int index)
    : FTree(&tree),
      FId(id),
      FIndex(index),
      FParent(parentIndex),
      FText(0),
      FNumber(0),
      FColor(0),
      FImages(0),
      FFlags(0) {}

TIWTreeViewItem* TIWTreeViewItem::GetParent() const {
  return FParent < 0 ? nullptr : FTree->GetItem(FParent);
}

std::string_view TIWTreeViewItem::GetCaption() const {
  if ((FFlags & kOwnCaption) != 0) {
    return FTree->FindExtras(*this)->Caption;
  }
  return FTree->FTexts.Get(FText);
}

void TIWTreeViewItem::SetCaption(std::string_view value) {
  FTree->RowChanged(FId);
  if ((FFlags & kHasKey) == 0) {
    if (value != FTree->FTexts.Get(FText)) {
      FTree->FTexts.Drop(FText);
      FText = FTree->FTexts.Add(value);
    }
    return;
  }
  if (value == FTree->FTexts.Get(FText)) {
    if ((FFlags & kOwnCaption) != 0) {
      FFlags &= ~kOwnCaption;
      FTree->ExtrasOf(*this).Caption = std::string();
      FTree->DropExtrasIfEmpty(*this);
    }
    return;
  }
  FTree->ExtrasOf(*this).Caption = std::string(value);
  FFlags |= kOwnCaption;
}

std::string_view TIWTreeViewItem::GetKey() const {
  return (FFlags & kHasKey) != 0 ? FTree->FTexts.Get(FText) : std::string_view();
}

void TIWTreeViewItem::SetKey(std::string_view value) {
  FTree->RowChanged(FId);
  if ((FFlags & (kHasKey | kOwnCaption)) == 0 && !value.empty() &&
      value == FTree->FTexts.Get(FText)) {
    FFlags |= kHasKey;  // the caption is the key: one text for both
    return;
  }
  const std::string caption(GetCaption());
  FTree->FTexts.Drop(FText);
  FFlags &= ~(kHasKey | kOwnCaption);
  if (FTree->FindExtras(*this) != nullptr) {
    FTree->ExtrasOf(*this).Caption = std::string();
  }
  FText = FTree->FTexts.Add(value.empty() ? std::string_view(caption) : value);
  if (!value.empty()) {
    FFlags |= kHasKey;
    SetCaption(caption);
  }
  FTree->DropExtrasIfEmpty(*this);
}

std::string TIWTreeViewItem::GetName() const {
  if ((FFlags & kNumberedName) != 0) {
    return FTree->GetName() + std::to_string(FNumber);
  }
  const auto* extras = FTree->FindExtras(*this);
  return extras != nullptr ? extras->Name : std::string();
}

void TIWTreeViewItem::SetName(std::string_view value) {
  if (const std::optional<int> number = NumberAfter(value, FTree->GetName())) {
    SetNameNumber(*number);
    return;
  }
  FFlags &= ~kNumberedName;
  FNumber = 0;
  if (!value.empty()) {
    FTree->ExtrasOf(*this).Name = std::string(value);
  } else if (FTree->FindExtras(*this) != nullptr) {
    FTree->ExtrasOf(*this).Name = std::string();
    FTree->DropExtrasIfEmpty(*this);
  }
}

void TIWTreeViewItem::SetNameNumber(int number) {
  if (number < 0) {
    SetName(FTree->GetName() + std::to_string(number));  // a name of its own
    return;
  }
  if (FTree->FindExtras(*this) != nullptr) {
    FTree->ExtrasOf(*this).Name = std::string();
    FTree->DropExtrasIfEmpty(*this);
  }
  FFlags |= kNumberedName;
  FNumber = number;
}

int TIWTreeViewItem::GetTag() const {
  const auto* extras = FTree->FindExtras(*this);
  return extras != nullptr ? extras->Tag : 0;
}

void TIWTreeViewItem::SetTag(int value) {
  if (value != GetTag()) {
    FTree->ExtrasOf(*this).Tag = value;
    FTree->DropExtrasIfEmpty(*this);
  }
}

TColor TIWTreeViewItem::GetFontColor() const {
  return FTree->FColors[FColor];
}

void TIWTreeViewItem::SetFontColor(TColor value) {
  FTree->RowChanged(FId);
  FColor = FTree->ColorIndex(value);
}

rtl::TObject* TIWTreeViewItem::GetUserData() const {
  const auto* extras = FTree->FindExtras(*this);
  return extras != nullptr ? extras->UserData.get() : nullptr;
}

void TIWTreeViewItem::SetUserData(std::unique_ptr<rtl::TObject> value) {
  if (value != nullptr || GetUserData() != nullptr) {
    FTree->ExtrasOf(*this).UserData = std::move(value);
    FTree->DropExtrasIfEmpty(*this);
  }
}

const std::string& TIWTreeViewItem::GetImageURL(TIWTreeImageState state) const {
  return FTree->FImageSets[FImages][static_cast<size_t>(state)];
}

void TIWTreeViewItem::SetImageURL(TIWTreeImageState state, const std::string& url) {
  if (GetImageURL(state) != url) {
    FImages = FTree->ImageSetWith(FImages, static_cast<size_t>(state), url);
    FTree->RowChanged(FId);
  }
}

bool TIWTreeViewItem::GetExpanded() const {
  return FTree->FOpen.count(FId) != 0;
}

void TIWTreeViewItem::SetExpanded(bool value) {
  FTree->RowsChanged();
  if (value) {
    FTree->FOpen.insert(FId);
  } else {
    FTree->FOpen.erase(FId);
  }
}

bool TIWTreeViewItem::HasChildren() const {
  return (FFlags & kHasChildren) != 0;
}

// --- TIWTreeView: the list ----------------------------------------------------------------------

static_assert(sizeof(TIWTreeViewItem) <= 32, "a tree item is meant to take 32 bytes");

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
  // The tree hands out its items for change, as it did when each was an object of its own.
  return const_cast<TIWTreeViewItem*>(&FItems[static_cast<size_t>(index)]);
}

TIWTreeViewItem* TIWTreeView::FindItemById(int id) const {
  // Items stand in creation order, so their identities ascend.
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), id,
                                   [](const auto& item, int value) { return item.FId < value; });
  return it != FItems.end() && it->FId == id ? GetItem(it->FIndex) : nullptr;
}

TIWTreeViewItem* TIWTreeView::AddItem(TIWTreeViewItem* parent, std::string_view caption) {
  if (parent != nullptr && parent->FTree != this) {
    throw EWebError("The parent item belongs to another tree than " + GetName());
  }
  const uint32_t text = FTexts.Add(caption);
  TIWTreeViewItem& item = FItems.emplace_back(*this, parent != nullptr ? parent->FIndex : -1,
                                              FNextId++, GetItemCount());
  item.FText = text;
  if (parent != nullptr) {
    parent->FFlags |= kHasChildren;
  }
  ShapeChanged();
  return &item;
}

void TIWTreeView::DeleteItem(int index) {
  GetItem(index);  // checks the index
  const auto from = static_cast<size_t>(index);
  // A parent always stands before its children, so one pass from the item finds them all; the
  // items kept get their new index as they move up.
  std::vector<int> moved(FItems.size() - from, -1);
  size_t kept = from;
  for (size_t i = from; i < FItems.size(); ++i) {
    TIWTreeViewItem& item = FItems[i];
    const bool removed =
        i == from || (item.FParent >= index && moved[static_cast<size_t>(item.FParent) - from] < 0);
    if (!removed) {
      moved[i - from] = static_cast<int>(kept);
      if (item.FParent >= index) {
        item.FParent = moved[static_cast<size_t>(item.FParent) - from];
      }
      item.FIndex = static_cast<int>(kept);
      FItems[kept++] = item;
      continue;
    }
    FTexts.Drop(item.FText);
    FExtras.erase(item.FId);
    FOpen.erase(item.FId);
    if (item.FId == FSelectedId) {
      SetSelectedItem(nullptr);
    }
  }
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(kept), FItems.end());
  for (TIWTreeViewItem& item : FItems) {
    item.FFlags &= ~kHasChildren;
  }
  for (const TIWTreeViewItem& item : FItems) {
    if (item.FParent >= 0) {
      FItems[static_cast<size_t>(item.FParent)].FFlags |= kHasChildren;
    }
  }
  if (FTexts.Garbage() > FTexts.Size() / 2) {
    CompactTexts();
  }
  ShapeChanged();
}

void TIWTreeView::ClearItems() {
  SetSelectedItem(nullptr);
  FItems.clear();
  FTexts.Clear();
  FExtras.clear();
  FOpen.clear();
  FColors = {clNone};
  FImageSets = {{}};
  FImageClasses = {{}};
  FImageSteps.clear();
  FPageRules.clear();
  ShapeChanged();
}

void TIWTreeView::CompactTexts() {
  TTextStore compacted;
  for (TIWTreeViewItem& item : FItems) {
    item.FText = compacted.Add(FTexts.Get(item.FText));
  }
  FTexts = std::move(compacted);
}

TIWTreeViewItem* TIWTreeView::GetSelectedItem() const {
  return FSelectedId == 0 ? nullptr : FindItemById(FSelectedId);
}

void TIWTreeView::SetSelectedItem(TIWTreeViewItem* item) {
  if (item != nullptr && item->FTree != this) {
    throw EWebError("The selected item belongs to another tree than " + GetName());
  }
  RowChanged(FSelectedId);
  FSelectedId = item != nullptr ? item->FId : 0;
  RowChanged(FSelectedId);
  FSelectedItemName = item != nullptr ? item->GetName() : std::string();
}

TIWTreeView::TItemExtras& TIWTreeView::ExtrasOf(const TIWTreeViewItem& item) {
  const_cast<TIWTreeViewItem&>(item).FFlags |= kHasExtras;
  return FExtras[item.FId];
}

const TIWTreeView::TItemExtras* TIWTreeView::FindExtras(const TIWTreeViewItem& item) const {
  if ((item.FFlags & kHasExtras) == 0) {
    return nullptr;
  }
  const auto it = FExtras.find(item.FId);
  return it != FExtras.end() ? &it->second : nullptr;
}

void TIWTreeView::DropExtrasIfEmpty(TIWTreeViewItem& item) {
  const auto it = FExtras.find(item.FId);
  if (it != FExtras.end() && it->second.Caption.empty() && it->second.Name.empty() &&
      it->second.Tag == 0 && it->second.UserData == nullptr) {
    FExtras.erase(it);
    item.FFlags &= ~kHasExtras;
  }
}

uint16_t TIWTreeView::ColorIndex(TColor color) {
  return static_cast<uint16_t>(IndexIn(FColors, color, size_t{UINT16_MAX} + 1, [&] {
    return "The items of " + GetName() + " cannot have more than 65,536 font colours";
  }));
}

uint8_t TIWTreeView::ImageSetWith(uint8_t from, size_t state, const std::string& url) {
  // A tree's items take their pictures in the same few steps, again and again.
  for (const TImageStep& step : FImageSteps) {
    if (step.From == from && step.State == state && step.Url == url) {
      return step.To;
    }
  }
  const uint8_t to = LookUpImageSetWith(from, state, url);
  FImageSteps.push_back({from, state, url, to});
  return to;
}

uint8_t TIWTreeView::LookUpImageSetWith(uint8_t from, size_t state, const std::string& url) {
  // Looked up in place: most items take a set the tree already has, and copying one costs.
  const std::array<std::string, 3>& base = FImageSets[from];
  for (size_t index = 0; index < FImageSets.size(); ++index) {
    const std::array<std::string, 3>& set = FImageSets[index];
    bool same = true;
    for (size_t s = 0; s < set.size() && same; ++s) {
      same = set[s] == (s == state ? url : base[s]);
    }
    if (same) {
      return static_cast<uint8_t>(index);
    }
  }
  std::array<std::string, 3> urls = base;
  urls[state] = url;
  return ImageSetIndex(urls);
}

uint8_t TIWTreeView::ImageSetIndex(const std::array<std::string, 3>& urls) {
  const size_t known = FImageSets.size();
  const size_t index = IndexIn(FImageSets, urls, size_t{UINT8_MAX} + 1, [&] {
    return "The items of " + GetName() + " cannot have more than 256 sets of pictures";
  });
  if (FImageSets.size() > known) {
    FImageClasses.push_back({ImageClass(urls[0]), ImageClass(urls[1]), ImageClass(urls[2])});
    for (size_t state = 0; state < urls.size(); ++state) {
      if (!urls[state].empty()) {
        FPageRules.push_back("." + FImageClasses.back()[state] +
                             "::before{background-image:" + CssUrl(urls[state]) + "}");
      }
    }
  }
  return static_cast<uint8_t>(index);
}

// --- TIWTreeView: the rows ----------------------------------------------------------------------

void TIWTreeView::ShapeChanged() {
  RowsChanged();
  if (FShapeKnown) {
    FShapeKnown = false;
    FTops.clear();
    FChildren.clear();
  }
}

int TIWTreeView::TopCount() const {
  if (!FShapeKnown) {
    FAllTopLevel = std::all_of(FItems.begin(), FItems.end(),
                               [](const TIWTreeViewItem& item) { return item.FParent < 0; });
    // A list of top-level items only when some are not: a flat list is its own.
    for (const TIWTreeViewItem& item : FItems) {
      if (!FAllTopLevel && item.FParent < 0) {
        FTops.push_back(item.FIndex);
      }
    }
    FShapeKnown = true;
  }
  return FAllTopLevel ? GetItemCount() : static_cast<int>(FTops.size());
}

int TIWTreeView::TopAt(int position) const {
  TopCount();
  return FAllTopLevel ? position : FTops[static_cast<size_t>(position)];
}

int TIWTreeView::TopPosition(int index) const {
  TopCount();
  if (FAllTopLevel) {
    return index;
  }
  return static_cast<int>(std::lower_bound(FTops.begin(), FTops.end(), index) - FTops.begin());
}

const std::vector<int>& TIWTreeView::ChildrenOf(int index) const {
  static const std::vector<int> kNone;
  if (!FItems[static_cast<size_t>(index)].HasChildren()) {
    return kNone;
  }
  TopCount();
  if (const auto it = FChildren.find(index); it != FChildren.end()) {
    return it->second;
  }
  if (!FClientExpand) {
    // Every parent stands expanded: one pass finds the children of all.
    for (const TIWTreeViewItem& item : FItems) {
      if (item.FParent >= 0) {
        FChildren[item.FParent].push_back(item.FIndex);
      }
    }
    return FChildren[index];
  }
  // Children come after their parent; only the expanded items need theirs.
  std::vector<int>& children = FChildren[index];
  for (size_t i = static_cast<size_t>(index) + 1; i < FItems.size(); ++i) {
    if (FItems[i].FParent == index) {
      children.push_back(static_cast<int>(i));
    }
  }
  return children;
}

bool TIWTreeView::IsOpen(const TIWTreeViewItem& item, const TTreeState& state) const {
  return item.HasChildren() && (!FClientExpand || state.IsOpen(item.FId));
}

int TIWTreeView::RowsBelow(int index, const TTreeState& state) const {
  int rows = 0;
  std::vector<int> open{index};
  while (!open.empty()) {
    const int at = open.back();
    open.pop_back();
    for (const int child : ChildrenOf(at)) {
      ++rows;
      if (IsOpen(FItems[static_cast<size_t>(child)], state)) {
        open.push_back(child);
      }
    }
  }
  return rows;
}

TTreeState TIWTreeView::OwnState() const {
  return {std::vector<int>(FOpen.begin(), FOpen.end()), FScrollTop};
}

void TIWTreeView::VisitRows(const TTreeState& state, int first, const TRowVisitor& visit) const {
  // The expanded top-level items, by position, with the rows below each: a window far down a
  // long list is found without walking the rows above it.
  std::vector<std::pair<int, int>> open;
  if (FClientExpand) {
    for (const int id : state.Open) {
      const TIWTreeViewItem* item = FindItemById(id);
      if (item != nullptr && item->FParent < 0 && item->HasChildren()) {
        open.emplace_back(TopPosition(item->FIndex), RowsBelow(item->FIndex, state));
      }
    }
  } else {
    for (int position = 0; position < TopCount(); ++position) {
      if (FItems[static_cast<size_t>(TopAt(position))].HasChildren()) {
        open.emplace_back(position, RowsBelow(TopAt(position), state));
      }
    }
  }
  // The top-level item whose block holds row `first`, and how far into the block it lies.
  int position = 0;
  int offset = 0;
  int above = 0;  // rows below the expanded items before `position`
  bool found = false;
  for (const auto& [at, rows] : open) {
    const int start = at + above;
    if (first < start) {
      break;
    }
    if (first <= start + rows) {
      position = at;
      offset = first - start;
      found = true;
      break;
    }
    above += rows;
  }
  if (!found) {
    position = first - above;
  }
  struct TFrame {
    const std::vector<int>* Children;
    size_t Next;
    int Level;
  };
  int row = first;
  const int tops = TopCount();
  for (; position < tops; ++position, offset = 0) {
    const int index = TopAt(position);
    if (offset == 0 && !visit(row++, {index, 1, position + 1, tops})) {
      return;
    }
    if (!IsOpen(FItems[static_cast<size_t>(index)], state)) {
      continue;
    }
    int skip = std::max(0, offset - 1);
    std::vector<TFrame> frames{{&ChildrenOf(index), 0, 2}};
    while (!frames.empty()) {
      TFrame& frame = frames.back();
      if (frame.Next == frame.Children->size()) {
        frames.pop_back();
        continue;
      }
      const int child = (*frame.Children)[frame.Next++];
      const TRow at{child, frame.Level, static_cast<int>(frame.Next),
                    static_cast<int>(frame.Children->size())};
      if (skip > 0) {
        --skip;
      } else if (!visit(row++, at)) {
        return;
      }
      if (IsOpen(FItems[static_cast<size_t>(child)], state)) {
        frames.push_back({&ChildrenOf(child), 0, at.Level + 1});
      }
    }
  }
}

int TIWTreeView::RowHeight() const {
  const int font = GetFont().GetSize() > 0 ? (GetFont().GetSize() * 4 + 2) / 3 : kDefaultFontPixels;
  return std::max(FItemImageSize, (font * 6 + 4) / 5) + 2;
}

int TIWTreeView::RowCount(const TTreeState& state) const {
  int rows = TopCount();
  if (!FClientExpand) {
    for (int position = 0; position < TopCount(); ++position) {
      rows += RowsBelow(TopAt(position), state);
    }
    return rows;
  }
  for (const int id : state.Open) {
    const TIWTreeViewItem* item = FindItemById(id);
    if (item != nullptr && item->FParent < 0) {
      rows += RowsBelow(item->FIndex, state);
    }
  }
  return rows;
}

int TIWTreeView::RowOf(const TIWTreeViewItem& item, const TTreeState& state) const {
  const TIWTreeViewItem* top = &item;
  for (const TIWTreeViewItem* up = item.GetParent(); up != nullptr; up = up->GetParent()) {
    if (!IsOpen(*up, state)) {
      return -1;
    }
    top = up;
  }
  // The top-level item's row: its position plus the rows below the expanded ones before it.
  int first = TopPosition(top->FIndex);
  for (int position = 0, end = first; position < end; ++position) {
    const TIWTreeViewItem& before = FItems[static_cast<size_t>(TopAt(position))];
    if (IsOpen(before, state)) {
      first += RowsBelow(before.FIndex, state);
    }
  }
  int found = -1;
  VisitRows(state, first, [&](int row, const TRow& at) {
    if (at.Index == item.FIndex) {
      found = row;
      return false;
    }
    return row == first || at.Level > 1;  // still among the top-level item's rows
  });
  return found;
}

int TIWTreeView::ItemAtRow(const TTreeState& state, int row) const {
  int id = 0;
  VisitRows(state, row, [&](int, const TRow& at) {
    id = FItems[static_cast<size_t>(at.Index)].FId;
    return false;
  });
  return id;
}

std::optional<int> TIWTreeView::FindRow(const TTreeState& state, int after,
                                        std::string_view prefix) const {
  if (prefix.empty()) {
    return std::nullopt;
  }
  std::optional<int> found;
  const auto matches = [&](int row, const TRow& at) {
    const TIWTreeViewItem& item = FItems[static_cast<size_t>(at.Index)];
    const std::string text =
        (item.FFlags & kHasKey) != 0 ? std::string(item.GetKey()) : PlainText(item.GetCaption());
    if (StartsWithInAnyCase(text, prefix)) {
      found = row;
      return false;
    }
    return true;
  };
  VisitRows(state, after + 1, matches);
  if (!found) {
    VisitRows(state, 0, [&](int row, const TRow& at) { return row <= after && matches(row, at); });
  }
  return found;
}

void TIWTreeView::WriteRow(THtmlWriter& html, const TRow& row, const TTreeState& state) const {
  const TIWTreeViewItem& item = FItems[static_cast<size_t>(row.Index)];
  const bool parent = item.HasChildren();
  const bool open = IsOpen(item, state);
  html.Open("li");
  html.Attribute("role", "treeitem");
  html.Attribute("data-i", item.FId);
  html.Attribute("aria-level", row.Level);
  html.Attribute("aria-setsize", row.Siblings);
  html.Attribute("aria-posinset", row.Position);
  if (parent) {
    html.Attribute("aria-expanded", open ? "true" : "false");
  }
  if (item.FId == FSelectedId) {
    html.Attribute("aria-selected", "true");
  }
  if (FAutoIndent && row.Level > 1) {
    std::string indent = "--iw-l:";
    AppendNumber(indent, row.Level - 1);
    html.Attribute("style", indent);
  }
  if (parent && FClientExpand) {
    html.Open("span");
    html.Attribute("class", "iw-tg");
    html.Attribute("aria-hidden", "true");
    html.Close();
  }
  const TIWTreeImageState picture = !parent ? TIWTreeImageState::Childless
                                    : open  ? TIWTreeImageState::Expanded
                                            : TIWTreeImageState::Collapsed;
  const std::string& image = FImageClasses[item.FImages][static_cast<size_t>(picture)];
  html.Open("span");
  if (image.empty()) {
    html.Attribute("class", "iw-c");
  } else {
    html.Attribute("class", "iw-c " + image);
  }
  std::string color = "color:";
  if (AppendCssColor(color, FColors[item.FColor])) {
    html.Attribute("style", color);
  }
  html.Raw(item.GetCaption());  // markup by contract
  html.Close();
  html.Close();
}

void TIWTreeView::WriteRows(THtmlWriter& html, const TTreeState& state, int first, int count,
                            TRenderedList& list) const {
  TWrittenRows& written = FWrittenRows;
  if (written.Version != FRowsVersion || written.Open != state.Open || written.First != first ||
      written.Count != count) {
    THtmlWriter rows;
    written = TWrittenRows{};
    written.Version = FRowsVersion;
    written.Open = state.Open;
    written.First = first;
    written.Count = count;
    written.Ids.reserve(static_cast<size_t>(count));
    VisitRows(state, first, [&](int at, const TRow& item) {
      if (at >= first + count) {
        return false;
      }
      const size_t begin = rows.Offset();
      WriteRow(rows, item, state);
      written.Rows.push_back(item);
      written.Spans.emplace_back(begin, rows.Offset());
      written.Hashes.push_back(MarkupHash(rows.Written(begin, rows.Offset())));
      written.Ids.push_back(FItems[static_cast<size_t>(item.Index)].FId);
      return true;
    });
    written.Markup = rows.Take();
  } else if (!FChangedRows.empty()) {
    RewriteChangedRows(state);
  }
  FChangedRows.clear();
  const size_t begin = html.Offset();
  html.Raw(written.Markup);
  list.RowSpans.reserve(written.Spans.size());
  for (const auto& [from, to] : written.Spans) {
    list.RowSpans.emplace_back(begin + from, begin + to);
  }
  list.RowHashes = written.Hashes;
  list.Ids = written.Ids;
}

void TIWTreeView::RewriteChangedRows(const TTreeState& state) const {
  TWrittenRows& written = FWrittenRows;
  std::sort(FChangedRows.begin(), FChangedRows.end());
  THtmlWriter rows;
  rows.Reserve(written.Markup.size() + 1024);
  for (size_t i = 0; i < written.Ids.size(); ++i) {
    const size_t begin = rows.Offset();
    if (std::binary_search(FChangedRows.begin(), FChangedRows.end(), written.Ids[i])) {
      WriteRow(rows, written.Rows[i], state);
      written.Hashes[i] = MarkupHash(rows.Written(begin, rows.Offset()));
    } else {
      const auto [from, to] = written.Spans[i];
      rows.Raw(std::string_view(written.Markup).substr(from, to - from));
    }
    written.Spans[i] = {begin, rows.Offset()};
  }
  written.Markup = rows.Take();
}

void TIWTreeView::RowChanged(int id) {
  if (id == 0 || FWrittenRows.Version != FRowsVersion) {
    return;  // no item, or the rows are written afresh anyway
  }
  if (FChangedRows.size() >= FWrittenRows.Ids.size()) {
    RowsChanged();  // as many as the window holds: all are written again
    return;
  }
  FChangedRows.push_back(id);
}

void TIWTreeView::RenderRowList(TRenderContext& context, const TTreeState& state, int anchor,
                                bool clickable, const TRenderedControl* held,
                                TRenderedControl& rendered) const {
  const int row = RowHeight();
  const int total = RowCount(state);
  const int visible = std::max(1, (GetHeight() > 0 ? GetHeight() : 20 * row) / row + 1);
  const int size = visible + 2 * kWindowMargin;
  const int view = std::min(state.Scroll / row, std::max(0, total - 1));
  const int heldFirst = held != nullptr && held->Tree != nullptr ? held->Tree->List.FirstRow : -1;
  int first = anchor >= 0 ? anchor - size / 2 : view - kWindowMargin;
  if (heldFirst >= 0 && heldFirst < std::max(total, 1)) {
    // The browser's window stays while it covers what is wanted, so a click sends the same rows.
    const bool covers = anchor >= 0 ? anchor >= heldFirst && anchor < heldFirst + size
                                    : view >= heldFirst && view + visible <= heldFirst + size;
    first = covers ? heldFirst : first;
  }
  first = std::clamp(first, 0, std::max(0, total - size));
  const int count = std::min(size, total - first);
  THtmlWriter& html = context.Html();
  TRenderedList list;
  list.FirstRow = first;
  list.Span.first = html.Offset();
  html.Open("ul");
  html.Attribute("id", GetName() + "-rows");
  html.Attribute("role", "tree");
  if (!clickable) {
    html.Attribute("aria-disabled", "true");
  }
  context.AccessibleName(*this);
  html.Attribute("data-first", first);
  html.Attribute("data-total", total);
  TStyle padding;
  padding.Pixels("padding-top", first * row);
  padding.Pixels("padding-bottom", (total - first - count) * row);
  html.Attribute("style", padding.Text());
  list.Hash = MarkupHash(html.Written(list.Span.first, html.Offset()));
  WriteRows(html, state, first, count, list);
  html.Close();
  list.Span.second = html.Offset();
  std::vector<int> sent = list.Ids;
  std::sort(sent.begin(), sent.end());
  if (rendered.Tree == nullptr) {
    rendered.Tree = std::make_unique<TRenderedTree>();
  }
  std::vector<int>& known = rendered.Tree->Items;
  std::vector<int> items;
  items.reserve(known.size() + sent.size());
  std::set_union(known.begin(), known.end(), sent.begin(), sent.end(), std::back_inserter(items));
  known = std::move(items);
  rendered.Tree->List = std::move(list);
}

void TIWTreeView::Render(TRenderContext& context) const {
  const bool clickable = context.IsEnabled(*this) && FOnTreeItemClick.Assigned();
  THtmlWriter& html = context.Html();
  TStyle style;
  GetFont().AppendCss(style);
  style.Pixels("--iw-img", FItemImageSize);
  style.Pixels("--iw-row", RowHeight());
  std::string cssClass = "iw-tree";
  cssClass += FFrame ? " iw-frame" : "";
  cssClass += FAutoIndent ? "" : " iw-flat";
  context.OpenControl("div", *this, cssClass, style);
  html.Attribute("data-scroll", FScrollTop);
  html.Attribute("data-row", RowHeight());
  html.Flag("data-click", clickable);
  TRenderedControl rendered{.Actionable = clickable, .TakesValue = true};
  const TTreeState state = OwnState();
  RenderRowList(context, state, -1, clickable, context.Previous(GetName()), rendered);
  html.Open("input");
  html.Attribute("type", "hidden");
  html.Attribute("name", GetName());
  rendered.Value = state.Text();
  html.Attribute("value", *rendered.Value);
  html.Close();
  html.Close();
  context.Record(*this, std::move(rendered));
}

void TIWTreeView::AddPageRules(std::set<std::string>& rules) const {
  rules.insert(FPageRules.begin(), FPageRules.end());
}

bool TIWTreeView::AcceptsValue(std::string_view value) const {
  return TTreeState::Parse(value).has_value();
}

void TIWTreeView::ApplyValue(const std::optional<std::string>& value) {
  const auto state = value ? TTreeState::Parse(*value) : std::nullopt;
  if (!state) {
    return;
  }
  FOpen.clear();
  for (const int id : state->Open) {
    if (FindItemById(id) != nullptr) {
      FOpen.insert(id);
    }
  }
  FScrollTop = state->Scroll;
}

bool TIWTreeView::KnowsItem(std::string_view item, const TRenderedControl& rendered) const {
  const auto id = ParseId(item);
  return id && rendered.Tree != nullptr &&
         std::binary_search(rendered.Tree->Items.begin(), rendered.Tree->Items.end(), *id) &&
         FindItemById(*id) != nullptr;
}

void TIWTreeView::FireEvent(std::string_view item, rtl::TStrings& /*params*/) {
  if (const auto id = ParseId(item)) {
    FOnTreeItemClick(this, FindItemById(*id));
  }
}

}  // namespace web
