// The HTML document of a form: head with the framework's style sheet and script, the post-back
// form with its hidden fields, the error message, and the controls placed by the form's layout.
// The page carries no inline script and no event handler attributes; the framework's script reads
// data attributes instead.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <utility>
#include <vector>

#include "platform/web/Render.h"

namespace web {

class TIWAppForm;

// URLs of the framework's own files.
inline constexpr std::string_view kScriptURL = "/iw/iwsec.js";
inline constexpr std::string_view kStyleSheetURL = "/iw/iwsec.css";

// The whole page. `record` receives what was rendered; its FormInstance and Sequence must be set
// by the caller, as they are written into the page. `message` (escaped) is shown at the top.
// `previous` is the record of the page the browser holds of this form (null for none): trees
// keep the window of rows the browser has while it still covers their view.
std::string RenderDocument(const TIWAppForm& form, const std::string& token,
                           const std::string& message, TRenderRecord& record,
                           const TRenderRecord* previous = nullptr);

// Ids of the page's parts outside the controls that an event can change: the hidden button that
// Enter presses, and the style sheet of the controls' rules.
inline constexpr const char* kDefaultPart = "IW_Default";
inline constexpr const char* kStylePart = "IW_Style";

// Those parts as element id and HTML; RenderDocument notes their hashes in the record.
std::vector<std::pair<std::string, std::string>> RenderPageParts(const TIWAppForm& form);

// Only the controls, as they appear inside the page; for comparing states around an event.
std::string RenderControls(const TIWAppForm& form, TRenderRecord& record,
                           const TRenderRecord* previous = nullptr);

}  // namespace web

#pragma GCC visibility pop
