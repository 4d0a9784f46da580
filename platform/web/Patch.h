// The answer to an event while the page's script runs: what turns the page the browser holds
// into the new rendering of its form, instead of the whole page again.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/web/Render.h"

namespace web {

class TIWAppForm;

// One rendering of a form's controls, with its record.
struct TRendering {
  std::string Html;
  TRenderRecord Record;
};

// The hash of each control's own markup in `rendering`, by name: its markup with that of its
// direct children and, for a tree, its list of rows left out, so that a change inside a child or
// a row does not count as a change of the control around it. Controls the rendering does not
// hold (inside a hidden container) have none.
using TOwnHashes = std::unordered_map<std::string, uint64_t>;
TOwnHashes OwnHashes(const TIWAppForm& form, const TRendering& rendering);

// Appends the members "parts" and "rows" of an answer to `out` (a JSON object being written),
// each followed by a comma. Parts, replaced whole by element id: the outermost controls whose own
// markup differs between `before` and `after`; the list of every other tree whose window or rows
// are not those the browser holds (`held`), as AppendRowList gives it when the browser holds a
// list of that tree; the page's parts outside the controls that changed.
// Rows, replaced in their tree's list: the rows whose markup changed in the other trees. `before`
// holds the own markup of the form as the browser has it with its values applied, before the
// event ran, so that what the user typed or switched does not count as a change. `after` gets
// its own hashes and those of the page's parts noted in its record. Controls named in `resend`
// are sent whatever their markup.
// Appends the members "html" and "rows" that give a tree's list of rows `now` (lying in
// `markup`) to a browser holding the list `held`: the list element without its rows, then each
// row in order, as the identity of its item when the browser holds that row as it is, else as its
// markup.
void AppendRowList(std::string& out, std::string_view markup, const TRenderedList& now,
                   const TRenderedList& held);

void AppendPatch(std::string& out, const TIWAppForm& form, const TOwnHashes& before,
                 TRendering& after, const TRenderRecord& held,
                 const std::unordered_set<std::string>& resend = {});

}  // namespace web

#pragma GCC visibility pop
