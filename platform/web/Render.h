// One rendering of a form: the element writer that the HTML goes through, the layout that places
// controls inside their containers, and the record of what was rendered. The record is what the
// next post-back is judged against: which controls could be clicked, which submitted values,
// which tree items existed. Controls render themselves through the context.
#pragma once
#pragma GCC visibility push(default)

#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/web/Graphics.h"
#include "platform/web/Html.h"

namespace web {

class TIWAppForm;
class TIWContainer;
class TIWContainerLayout;
class TIWControl;

// A tag or attribute name. Names are the program's own literals, checked when it is compiled
// (lower-case letters, digits and '-', starting with a letter), so they never need escaping and
// no data can become one.
class TMarkupName {
 public:
  // Implicit, so that a literal stands for a name at every call.
  consteval TMarkupName(const char* name)
      : FName(name),
        FSize(static_cast<uint32_t>(std::string_view(name).size())),
        FVoid(IsVoidElement(name)) {
    if (!IsName(name)) {
      throw "not a markup name";  // reached only at compile time: the program does not build
    }
  }

  constexpr std::string_view View() const { return {FName, FSize}; }
  // Whether an element of this name is void (<input>, <img>, ...): a start tag without content
  // or end tag.
  constexpr bool IsVoid() const { return FVoid != 0; }

 private:
  static constexpr bool IsName(std::string_view name) {
    if (name.empty() || name.front() < 'a' || name.front() > 'z') {
      return false;
    }
    for (const char c : name) {
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
        return false;
      }
    }
    return true;
  }
  static constexpr bool IsVoidElement(std::string_view name) {
    for (const std::string_view element : {"area", "base", "br", "col", "embed", "hr", "img",
                                           "input", "link", "meta", "source", "track", "wbr"}) {
      if (name == element) {
        return true;
      }
    }
    return false;
  }

  // Sixteen bytes of plain words, so that a name travels in two registers.
  const char* FName;
  uint32_t FSize;
  uint32_t FVoid;
};

// Writes HTML elements into a buffer of its own. Attribute values and text are escaped as they
// are written; `Raw` is the one call that writes markup as it stands, for what a control's
// contract says is markup. A start tag stays open for attributes until the element's content or
// end is written. Misuse (an attribute after the content, content inside a void element, a Close
// without an open element, taking the output with elements open) is a programming error: it
// raises std::logic_error and writes nothing.
//
// The calls are inline and write straight into the buffer, since a large tree writes some fifty
// pieces per item and the page must cost no more than hand-written markup.
class THtmlWriter {
 public:
  THtmlWriter() = default;
  THtmlWriter(const THtmlWriter&) = delete;  // it points into its own buffer
  THtmlWriter& operator=(const THtmlWriter&) = delete;

  // Starts `<tag`, inside the innermost open element.
  void Open(TMarkupName tag) {
    if (FInVoid) {
      ThrowContentInVoidElement();
    }
    const std::string_view name = tag.View();
    char* at = Claim(FInStartTag + 1 + name.size());
    if (FInStartTag) {
      *at++ = '>';
    }
    *at++ = '<';
    Copy(at, name);
    FOpen.push_back(tag);
    FInStartTag = true;
    FInVoid = tag.IsVoid();
  }
  // Adds ` name="value"` to the open start tag, the value escaped.
  void Attribute(TMarkupName name, std::string_view value) {
    if (!FInStartTag) {
      ThrowAttributeOutsideStartTag(name);
    }
    if (NeedsEscaping(value)) {
      AttributeWithReferences(name, value);
    } else {
      PutAttribute(name.View(), value);
    }
  }
  template <std::integral N>
  requires(!std::same_as<N, bool>) void Attribute(TMarkupName name, N value) {
    if (!FInStartTag) {
      ThrowAttributeOutsideStartTag(name);
    }
    char digits[24];
    PutAttribute(name.View(), Digits(digits, static_cast<int64_t>(value)));
  }
  // Adds the Boolean attribute ` name` when `present`.
  void Flag(TMarkupName name, bool present = true) {
    if (!FInStartTag) {
      ThrowAttributeOutsideStartTag(name);
    }
    if (present) {
      const std::string_view text = name.View();
      char* at = Claim(1 + text.size());
      *at++ = ' ';
      Copy(at, text);
    }
  }
  // Writes `text` escaped as the content of the innermost open element.
  void Text(std::string_view text) {
    StartContent();
    if (NeedsEscaping(text)) {
      PutWithReferences(text);
    } else {
      Put(text);
    }
  }
  // Writes `markup` unescaped. Only for markup by contract; never for untrusted text.
  void Raw(std::string_view markup) {
    StartContent();
    Put(markup);
  }
  // Writes the document type declaration that starts a page, on a line of its own.
  void Doctype() {
    StartContent();
    Put("<!DOCTYPE html>\n");
  }
  // Ends the innermost open element: `</tag>`, or only the start tag of a void element.
  void Close() {
    if (FOpen.empty()) {
      ThrowCloseWithoutOpen();
    }
    const TMarkupName tag = FOpen.back();
    FOpen.pop_back();
    const std::string_view name = tag.View();
    const bool endTag = !tag.IsVoid();
    char* at = Claim(FInStartTag + (endTag ? name.size() + 3 : 0));
    if (FInStartTag) {
      *at++ = '>';
    }
    if (endTag) {
      *at++ = '<';
      *at++ = '/';
      at = Copy(at, name);
      *at = '>';
    }
    FInStartTag = false;
    FInVoid = false;  // nothing opens inside a void element, so its parent is not one
  }

  // Makes room for `bytes` more output, for a caller that knows it will write much.
  void Reserve(size_t bytes);
  // The number of open elements.
  size_t Depth() const { return FOpen.size(); }
  // Where the next content starts in the output; ends a pending start tag first.
  size_t Offset() {
    StartContent();
    return Length();
  }
  // The output written from `begin` to `end` (offsets from Offset), still in the writer.
  std::string_view Written(size_t begin, size_t end) const {
    return std::string_view(FBuffer.data() + begin, end - begin);
  }
  // The output written so far, leaving the writer empty. Every element must be closed.
  std::string Take();

 private:
  void StartContent() {
    if (FInVoid) {
      ThrowContentInVoidElement();
    }
    if (FInStartTag) {
      *Claim(1) = '>';
      FInStartTag = false;
    }
  }
  // ` name="value"` for a value that needs no references.
  void PutAttribute(std::string_view name, std::string_view value) {
    char* at = Claim(name.size() + value.size() + 4);
    *at++ = ' ';
    at = Copy(at, name);
    *at++ = '=';
    *at++ = '"';
    at = Copy(at, value);
    *at = '"';
  }
  void Put(std::string_view text) { Copy(Claim(text.size()), text); }
  // The next `bytes` of the buffer, counted as written; the caller fills them all.
  char* Claim(size_t bytes) {
    if (static_cast<size_t>(FEnd - FNext) < bytes) {
      Grow(bytes);
    }
    char* at = FNext;
    FNext += bytes;
    return at;
  }
  size_t Length() const { return static_cast<size_t>(FNext - FBuffer.data()); }
  static char* Copy(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  static std::string_view Digits(char (&digits)[24], int64_t value);
  void AttributeWithReferences(TMarkupName name, std::string_view value);
  void PutWithReferences(std::string_view text);
  void Grow(size_t bytes);

  [[noreturn]] void ThrowAttributeOutsideStartTag(TMarkupName name) const;
  [[noreturn]] void ThrowContentInVoidElement() const;
  [[noreturn]] static void ThrowCloseWithoutOpen();

  // The string's size is the room in use; FNext is where the next byte goes, so that a write
  // touches the string's own length only when it grows.
  std::string FBuffer;
  char* FNext = FBuffer.data();
  char* FEnd = FNext;
  std::vector<TMarkupName> FOpen;  // the open elements, innermost last
  bool FInStartTag = false;        // attributes may still follow
  bool FInVoid = false;            // the open start tag is a void element's
};

// A control as it was rendered.
using TSpan = std::pair<size_t, size_t>;  // [begin, end) in a rendering's HTML

// A tree's list of rows as the browser holds it, so that an answer can send only the rows whose
// markup changed: its window, a hash of the list element without its rows, the rows' items in
// order with a hash of each row's markup, and where list and rows lie in the rendering that made
// them.
struct TRenderedList {
  int FirstRow = -1;
  uint64_t Hash = 0;
  std::vector<int> Ids{};
  std::vector<uint64_t> RowHashes{};
  TSpan Span{};
  std::vector<TSpan> RowSpans{};
};

// What a tree's rendering adds: the identities of the items the page was sent (by the render and
// the fetches of rows since), ascending, and the list the browser holds.
struct TRenderedTree {
  std::vector<int> Items{};
  TRenderedList List{};
};

struct TRenderedControl {
  bool Actionable = false;  // visible and enabled, and so are all its containers
  bool TakesValue = false;  // rendered an input whose value the browser submits
  bool Async = false;       // fires its event by an asynchronous request
  // What the browser submits for the control while nobody touches it; nullopt for nothing.
  std::optional<std::string> Value{};
  // Trees only: every session keeps a record of each input it rendered, and most are not trees.
  std::unique_ptr<TRenderedTree> Tree{};
};

// The hash that renderings are compared by.
inline uint64_t MarkupHash(std::string_view markup) {
  return std::hash<std::string_view>()(markup);
}

struct TRenderRecord {
  int FormInstance = 0;
  uint64_t Sequence = 0;
  std::unordered_map<std::string, TRenderedControl> Controls;  // by control name
  // Where each rendered control's outer HTML lies in the rendering: [begin, end). Needed only
  // while the rendering is compared; the record a session keeps of the page drops them.
  std::unordered_map<std::string, TSpan> Spans;
  // The rendering's length in bytes: the next one is about as long.
  size_t Length = 0;
  // Hashes of the page's parts outside the controls (the default button, the style sheet), by
  // element id.
  std::unordered_map<std::string, uint64_t> Parts;
  // The hash of each control's own markup (Patch.h), by name; empty until an answer to an event
  // compared them.
  std::unordered_map<std::string, uint64_t> OwnHashes;
};

class TRenderContext {
 public:
  // `layout` may be null: controls then stand at their design coordinates. `previous` is the
  // record of the page the browser holds, when it shows this form; null otherwise.
  TRenderContext(const TIWAppForm& form, const TIWContainerLayout* layout, THtmlWriter& html,
                 TRenderRecord& record, const TRenderRecord* previous = nullptr);

  THtmlWriter& Html() { return FHtml; }

  // Renders `control` (a placeholder when it is not visible) and notes where its HTML lies.
  // Raises std::logic_error when the control leaves an element open or closes one it did not
  // open.
  void RenderControl(const TIWControl& control);
  // Renders the controls whose container is `container` (null: the form itself), in the order
  // and at the places the layout gives; controls in a disabled container render disabled.
  // `shown` is false for a container the page shows only once the user asks (a tab page that
  // is not the current one).
  void RenderChildren(const TIWContainer* container, bool shown = true);

  // Whether the control and all its containers are enabled.
  bool IsEnabled(const TIWControl& control) const;

  // Opens the control's outer element `<tag id="Name"` with the class, a style holding the
  // layout's placement (unless `placed` is false: the container places it) followed by `style`,
  // and the hint as title; the caller adds its attributes and content and closes it.
  void OpenControl(TMarkupName tag, const TIWControl& control, std::string_view cssClass,
                   const TStyle& style, bool placed = true);
  // Adds aria-labelledby="label" when a label names the control, else aria-label from its hint
  // or, failing that, its name; every input gets an accessible name.
  void AccessibleName(const TIWControl& control);
  // The layout's declarations for the content of a container.
  void AppendContainerStyle(TStyle& style) const;

  void Record(const TIWControl& control, TRenderedControl rendered);
  // How the page the browser holds rendered the control of that name; null when it did not.
  const TRenderedControl* Previous(const std::string& name) const;

  // A newly loaded page puts the focus on its first editable control: after OfferFocus, the first
  // control that asks ClaimFocus while it renders where the page shows it at once gets true and
  // writes `autofocus`.
  void OfferFocus() { FFocusOffered = true; }
  bool ClaimFocus() { return FHiddenContainers == 0 && std::exchange(FFocusOffered, false); }

 private:
  const TIWContainerLayout* FLayout;
  THtmlWriter& FHtml;
  TRenderRecord& FRecord;
  const TRenderRecord* FPrevious;
  std::vector<const TIWControl*> FControls;                          // the form's, in its order
  std::unordered_map<const TIWControl*, const TIWControl*> FLabels;  // named control -> label
  int FDisabledContainers = 0;
  int FHiddenContainers = 0;
  bool FFocusOffered = false;
};

}  // namespace web

#pragma GCC visibility pop
