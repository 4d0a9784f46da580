// Comparing two renderings of a form: own markup of each control, the rows of each tree, and the
// page's parts outside the controls.
#include "platform/web/Patch.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/web/Control.h"
#include "platform/web/Form.h"
#include "platform/web/Html.h"
#include "platform/web/Page.h"

namespace web {
namespace {

using TChildren = std::unordered_map<const TIWControl*, std::vector<const TIWControl*>>;

// The form's controls in their order, and the direct children of each container.
struct TControlTree {
  explicit TControlTree(const TIWAppForm& form) {
    for (int i = 0; i < form.GetComponentCount(); ++i) {
      if (const auto* control = dynamic_cast<const TIWControl*>(form.GetComponent(i))) {
        Controls.push_back(control);
        Children[control->GetParent()].push_back(control);
      }
    }
  }

  std::vector<const TIWControl*> Controls;
  TChildren Children;
};

// The list of rows of a tree in the record; null for other controls.
const TRenderedList* ListOf(const TRenderRecord& record, const std::string& name) {
  const auto it = record.Controls.find(name);
  const bool tree = it != record.Controls.end() && it->second.Tree != nullptr &&
                    it->second.Tree->List.Span.second > 0;
  return tree ? &it->second.Tree->List : nullptr;
}

// Where the pieces a control's own hash leaves out lie, with what stands for each.
using TInnerSpans = std::vector<std::pair<TSpan, std::string_view>>;

// The hash of a control's markup without the markup of its direct children, each replaced by
// its name, and without a tree's list of rows; nullopt when the rendering has no such control.
// `inner` is room to work in, shared by the calls for one rendering.
std::optional<uint64_t> OwnHash(const TRendering& rendering, const TIWControl& control,
                                const TChildren& children, TInnerSpans& inner) {
  const auto span = rendering.Record.Spans.find(control.GetName());
  if (span == rendering.Record.Spans.end()) {
    return std::nullopt;
  }
  inner.clear();
  if (const auto kids = children.find(&control); kids != children.end()) {
    for (const TIWControl* child : kids->second) {
      if (const auto it = rendering.Record.Spans.find(child->GetName());
          it != rendering.Record.Spans.end()) {
        inner.emplace_back(it->second, child->GetName());
      }
    }
  }
  if (const TRenderedList* list = ListOf(rendering.Record, control.GetName())) {
    inner.emplace_back(list->Span, std::string_view("\x02"));
  }
  std::sort(inner.begin(), inner.end());
  // The pieces are hashed where they lie rather than copied together first.
  const std::string_view html = rendering.Html;
  uint64_t hash = 0;
  const auto add = [&hash](std::string_view piece) {
    hash ^= MarkupHash(piece) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
  };
  size_t at = span->second.first;
  for (const auto& [innerSpan, name] : inner) {
    if (innerSpan.first < at || innerSpan.second > span->second.second) {
      continue;  // not inside this control's markup
    }
    add(html.substr(at, innerSpan.first - at));
    add(name);
    at = innerSpan.second;
  }
  add(html.substr(at, span->second.second - at));
  return hash;
}

std::string_view Slice(const TRendering& rendering, TSpan span) {
  return std::string_view(rendering.Html).substr(span.first, span.second - span.first);
}

class TPatchWriter {
 public:
  explicit TPatchWriter(std::string& out) : FOut(out) {}

  void Part(std::string_view id, std::string_view html) {
    StartPart(id);
    FParts += ",\"html\":";
    AppendJsonString(FParts, html);
    FParts += '}';
  }
  // A tree's list of rows, sending only the rows the browser does not hold as they are.
  void List(std::string_view id, std::string_view markup, const TRenderedList& now,
            const TRenderedList& held) {
    StartPart(id);
    FParts += ',';
    AppendRowList(FParts, markup, now, held);
    FParts += '}';
  }
  void Row(std::string_view tree, int id, std::string_view html) {
    FRows += FRows.empty() ? "{\"tree\":" : ",{\"tree\":";
    AppendJsonString(FRows, tree);
    FRows += ",\"id\":";
    AppendNumber(FRows, id);
    FRows += ",\"html\":";
    AppendJsonString(FRows, html);
    FRows += '}';
  }
  void Finish() { FOut += "\"parts\":[" + FParts + "],\"rows\":[" + FRows + "],"; }

 private:
  void StartPart(std::string_view id) {
    FParts += FParts.empty() ? "{\"id\":" : ",{\"id\":";
    AppendJsonString(FParts, id);
  }

  std::string& FOut;
  std::string FParts;
  std::string FRows;
};

// The rows of a tree that the rendering shows and the browser holds otherwise: the whole list
// when its window or items differ, else each row whose markup changed.
void PatchRows(TPatchWriter& patch, const std::string& tree, const TRendering& after,
               const TRenderRecord& held) {
  const TRenderedList& now = *ListOf(after.Record, tree);
  const TRenderedList* was = ListOf(held, tree);
  if (was == nullptr) {
    patch.Part(tree + "-rows", Slice(after, now.Span));
    return;
  }
  if (was->Hash != now.Hash || was->Ids != now.Ids) {
    patch.List(tree + "-rows", after.Html, now, *was);
    return;
  }
  for (size_t i = 0; i < now.Ids.size(); ++i) {
    if (was->RowHashes[i] != now.RowHashes[i]) {
      patch.Row(tree, now.Ids[i], Slice(after, now.RowSpans[i]));
    }
  }
}

TOwnHashes OwnHashesOf(const TControlTree& tree, const TRendering& rendering) {
  TOwnHashes hashes;
  hashes.reserve(tree.Controls.size());
  TInnerSpans inner;
  for (const TIWControl* control : tree.Controls) {
    if (const std::optional<uint64_t> hash = OwnHash(rendering, *control, tree.Children, inner)) {
      hashes.emplace(control->GetName(), *hash);
    }
  }
  return hashes;
}

}  // namespace

void AppendRowList(std::string& out, std::string_view markup, const TRenderedList& now,
                   const TRenderedList& held) {
  const auto slice = [&](size_t from, size_t to) { return markup.substr(from, to - from); };
  std::string shell;
  if (now.RowSpans.empty()) {
    shell = slice(now.Span.first, now.Span.second);
  } else {
    shell = slice(now.Span.first, now.RowSpans.front().first);
    shell += slice(now.RowSpans.back().second, now.Span.second);
  }
  out += "\"html\":";
  AppendJsonString(out, shell);
  out += ",\"rows\":[";
  std::unordered_map<int, uint64_t> heldRows;
  heldRows.reserve(held.Ids.size());
  for (size_t i = 0; i < held.Ids.size(); ++i) {
    heldRows.emplace(held.Ids[i], held.RowHashes[i]);
  }
  for (size_t i = 0; i < now.Ids.size(); ++i) {
    out += i == 0 ? "" : ",";
    const auto was = heldRows.find(now.Ids[i]);
    if (was != heldRows.end() && was->second == now.RowHashes[i]) {
      AppendNumber(out, now.Ids[i]);
    } else {
      AppendJsonString(out, slice(now.RowSpans[i].first, now.RowSpans[i].second));
    }
  }
  out += ']';
}

TOwnHashes OwnHashes(const TIWAppForm& form, const TRendering& rendering) {
  return OwnHashesOf(TControlTree(form), rendering);
}

void AppendPatch(std::string& out, const TIWAppForm& form, const TOwnHashes& before,
                 TRendering& after, const TRenderRecord& held,
                 const std::unordered_set<std::string>& resend) {
  const TControlTree tree(form);
  const std::vector<const TIWControl*>& controls = tree.Controls;
  after.Record.OwnHashes = OwnHashesOf(tree, after);
  std::unordered_set<const TIWControl*> changed;
  for (const TIWControl* control : controls) {
    const auto now = after.Record.OwnHashes.find(control->GetName());
    // A control inside a hidden container is not rendered: it comes with the container.
    if (now == after.Record.OwnHashes.end()) {
      continue;
    }
    const auto was = before.find(control->GetName());
    if (was == before.end() || was->second != now->second || resend.count(control->GetName())) {
      changed.insert(control);
    }
  }
  TPatchWriter patch(out);
  for (const TIWControl* control : controls) {
    bool insideChanged = false;
    for (const TIWControl* up = control->GetParent(); up != nullptr; up = up->GetParent()) {
      insideChanged = insideChanged || changed.count(up) != 0;
    }
    const auto span = after.Record.Spans.find(control->GetName());
    if (insideChanged || span == after.Record.Spans.end()) {
      continue;
    }
    if (changed.count(control) != 0) {
      patch.Part(control->GetName(), Slice(after, span->second));
    } else if (ListOf(after.Record, control->GetName()) != nullptr) {
      PatchRows(patch, control->GetName(), after, held);
    }
  }
  for (const auto& [id, html] : RenderPageParts(form)) {
    const uint64_t hash = MarkupHash(html);
    const auto was = held.Parts.find(id);
    if (was == held.Parts.end() || was->second != hash) {
      patch.Part(id, html);
    }
    after.Record.Parts[id] = hash;
  }
  patch.Finish();
}

}  // namespace web
