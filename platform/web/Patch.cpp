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

// The list of rows of a tree in the record; null for other controls.
const TRenderedList* ListOf(const TRenderRecord& record, const std::string& name) {
  const auto it = record.Controls.find(name);
  return it != record.Controls.end() && it->second.List.Span.second > 0 ? &it->second.List
                                                                        : nullptr;
}

// The hash of a control's markup without the markup of its direct children, each replaced by
// its name, and without a tree's list of rows, so that a change inside a child or a row does not
// count as a change of the control around it; nullopt when the rendering has no such control.
std::optional<uint64_t> OwnHash(const TRendering& rendering, const TIWControl& control,
                                const TChildren& children) {
  const auto span = rendering.Record.Spans.find(control.GetName());
  if (span == rendering.Record.Spans.end()) {
    return std::nullopt;
  }
  std::vector<std::pair<TSpan, std::string_view>> inner;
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
  std::string own;
  size_t at = span->second.first;
  for (const auto& [innerSpan, name] : inner) {
    if (innerSpan.first < at || innerSpan.second > span->second.second) {
      continue;  // not inside this control's markup
    }
    own.append(rendering.Html, at, innerSpan.first - at);
    own += '\x01';
    own += name;
    own += '\x01';
    at = innerSpan.second;
  }
  own.append(rendering.Html, at, span->second.second - at);
  return MarkupHash(own);
}

std::string_view Slice(const TRendering& rendering, TSpan span) {
  return std::string_view(rendering.Html).substr(span.first, span.second - span.first);
}

class TPatchWriter {
 public:
  explicit TPatchWriter(std::string& out) : FOut(out) {}

  void Part(std::string_view id, std::string_view html) {
    FParts += FParts.empty() ? "{\"id\":" : ",{\"id\":";
    AppendJsonString(FParts, id);
    FParts += ",\"html\":";
    AppendJsonString(FParts, html);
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
  std::string& FOut;
  std::string FParts;
  std::string FRows;
};

// The rows of a tree that the rendering shows and the browser holds otherwise: the whole list
// when its window or items differ, else each row whose markup changed.
void PatchRows(TPatchWriter& patch, const std::string& tree, const TRendering& after,
               const TRenderRecord& held) {
  const TRenderedList& now = *ListOf(after.Record, tree);
  const auto was = held.Controls.find(tree);
  if (was == held.Controls.end() || was->second.List.Hash != now.Hash ||
      was->second.List.Ids != now.Ids) {
    patch.Part(tree + "-rows", Slice(after, now.Span));
    return;
  }
  for (size_t i = 0; i < now.Ids.size(); ++i) {
    if (was->second.List.RowHashes[i] != now.RowHashes[i]) {
      patch.Row(tree, now.Ids[i], Slice(after, now.RowSpans[i]));
    }
  }
}

}  // namespace

void AppendPatch(std::string& out, const TIWAppForm& form, const TRendering& before,
                 TRendering& after, const TRenderRecord& held,
                 const std::unordered_set<std::string>& resend) {
  TChildren children;
  std::vector<const TIWControl*> controls;
  for (int i = 0; i < form.GetComponentCount(); ++i) {
    if (const auto* control = dynamic_cast<const TIWControl*>(form.GetComponent(i))) {
      controls.push_back(control);
      children[control->GetParent()].push_back(control);
    }
  }
  std::unordered_set<const TIWControl*> changed;
  for (const TIWControl* control : controls) {
    const std::optional<uint64_t> now = OwnHash(after, *control, children);
    // A control inside a hidden container is not rendered: it comes with the container.
    if (now && (OwnHash(before, *control, children) != now || resend.count(control->GetName()))) {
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
