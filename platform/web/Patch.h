// The answer to an event while the page's script runs: what turns the page the browser holds
// into the new rendering of its form, instead of the whole page again.
#pragma once

#include <string>
#include <unordered_set>

#include "platform/web/Render.h"

namespace web {

class TIWAppForm;

// One rendering of a form's controls, with its record.
struct TRendering {
  std::string Html;
  TRenderRecord Record;
};

// Appends the members "parts" and "rows" of an answer to `out` (a JSON object being written),
// each followed by a comma. Parts, replaced whole by element id: the outermost controls whose own
// markup differs between `before` and `after` (a container's own markup leaves its controls out,
// a tree's its list of rows); the list of every other tree whose window or rows are not those
// the browser holds (`held`); the page's parts outside the controls that changed (`after` notes
// their hashes). Rows, replaced in their tree's list: the rows whose markup changed in the other
// trees. `before` is the form rendered with the browser's values applied, before the event ran,
// so that what the user typed or switched does not count as a change.
// Controls named in `resend` are sent whatever their markup.
void AppendPatch(std::string& out, const TIWAppForm& form, const TRendering& before,
                 TRendering& after, const TRenderRecord& held,
                 const std::unordered_set<std::string>& resend = {});

}  // namespace web
