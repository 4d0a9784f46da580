// One rendering of a form: the HTML being written, the layout that places controls inside their
// containers, and the record of what was rendered. The record is what the next post-back is
// judged against: which controls could be clicked, which submitted values, which tree items
// existed. Controls render themselves through the context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace web {

class TIWAppForm;
class TIWContainer;
class TIWContainerLayout;
class TIWControl;

// A control as it was rendered.
struct TRenderedControl {
  bool Actionable = false;  // visible and enabled, and so are all its containers
  bool TakesValue = false;  // rendered an input whose value the browser submits
  bool Async = false;       // fires its event by an asynchronous request
  int ItemLimit = 0;        // trees: the items with a smaller identity were rendered
};

struct TRenderRecord {
  int FormInstance = 0;
  uint64_t Sequence = 0;
  std::unordered_map<std::string, TRenderedControl> Controls;  // by control name
  // Where each rendered control's outer HTML lies in the page: [begin, end).
  std::unordered_map<std::string, std::pair<size_t, size_t>> Spans;
};

class TRenderContext {
 public:
  // `layout` may be null: controls then stand at their design coordinates.
  TRenderContext(const TIWAppForm& form, const TIWContainerLayout* layout, std::string& out,
                 TRenderRecord& record);

  std::string& Out() { return FOut; }

  // Renders `control` (a placeholder when it is not visible) and notes where its HTML lies.
  void RenderControl(const TIWControl& control);
  // Renders the controls whose container is `container` (null: the form itself), in the order
  // and at the places the layout gives; controls in a disabled container render disabled.
  void RenderChildren(const TIWContainer* container);

  // Whether the control and all its containers are enabled.
  bool IsEnabled(const TIWControl& control) const;

  // Writes `<tag id="Name"` with the class and a style holding the layout's placement (unless
  // `placed` is false: the container places it) followed by `style`; the caller adds its
  // attributes and closes the tag.
  void OpenElement(std::string_view tag, const TIWControl& control, std::string_view cssClass,
                   std::string_view style, bool placed = true);
  // Writes ` aria-labelledby="label"` when a label names the control, else ` aria-label="..."`
  // from its hint or, failing that, its name; every input gets an accessible name.
  void AppendAccessibleName(const TIWControl& control);
  // The layout's CSS for the content of a container.
  void AppendContainerStyle(std::string& style) const;

  void Record(const TIWControl& control, const TRenderedControl& rendered);

 private:
  const TIWAppForm& FForm;
  const TIWContainerLayout* FLayout;
  std::string& FOut;
  TRenderRecord& FRecord;
  std::unordered_map<const TIWControl*, const TIWControl*> FLabels;  // named control -> label
  int FDisabledContainers = 0;
};

}  // namespace web
