// What a browser knows of a rendered page, for the test harness: its HTML, the tags in it with
// their decoded attributes, and the form fields a submit would send. Built for the framework's
// own HTML (double-quoted attributes, escaped text).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/Request.h"

namespace web::testing {

struct THtmlTag {
  std::string Name;                               // lower case: "input", "button", ...
  std::map<std::string, std::string> Attributes;  // decoded values; "" for bare attributes
  size_t Begin = 0;                               // offset of '<'
  size_t End = 0;                                 // offset after '>'

  bool Has(const std::string& attribute) const { return Attributes.count(attribute) != 0; }
  // The attribute's value; empty when absent.
  std::string Get(const std::string& attribute) const;
};

// The start tags of `html`, in order; comments, end tags and the doctype are skipped.
std::vector<THtmlTag> ScanTags(std::string_view html);

// Replaces the entity and character references the renderer writes.
std::string DecodeEntities(std::string_view text);

class TPageModel {
 public:
  void Load(std::string html);
  const std::string& Html() const { return FHtml; }
  const std::vector<THtmlTag>& Tags() const { return FTags; }

  // The start tag whose id is `id`, or null.
  const THtmlTag* FindById(std::string_view id) const;
  // The element whose id is `id` as HTML, start to end tag; empty when absent.
  std::string ElementHtml(std::string_view id) const;
  // The text of the element, without tags and with references decoded.
  std::string ElementText(std::string_view id) const;
  // Swaps the element whose id is `id` for `html`; false when there is no such element.
  bool ReplaceElement(std::string_view id, std::string_view html);
  // Swaps the row of item `item` in the tree list whose id is `listId` for `html`; false when
  // the list holds no such row.
  bool ReplaceTreeRow(std::string_view listId, int item, std::string_view html);
  // The row of item `item` in the tree list whose id is `listId` as HTML; empty when absent.
  std::string TreeRowHtml(std::string_view listId, int item) const;
  // Sets (or, with nullopt, removes) an attribute of the element whose id is `id`, as the script
  // does when it switches tabs; false when there is no such element.
  bool SetAttribute(std::string_view id, const std::string& name,
                    const std::optional<std::string>& value);
  // The page as the browser shows it now: the HTML with the values the user changed written
  // into their inputs (value, checked), as a render of the same state would have them.
  std::string CurrentHtml() const;

  // The fields a submit sends now: enabled inputs with a name, radio buttons and check boxes only
  // when checked, each changed as the user set it.
  TFormFields Fields() const;
  // A change by the user: a value for a text box or hidden field, the chosen radio value, or
  // nullopt to uncheck a check box.
  void SetField(const std::string& name, std::optional<std::string> value);

 private:
  // Offset after the end tag of the element whose start tag is `tag`.
  size_t ElementEnd(const THtmlTag& tag) const;
  // The start tag of the row of item `item` in the tree list `listId`, or null.
  const THtmlTag* FindTreeRow(std::string_view listId, int item) const;

  std::string FHtml;
  std::vector<THtmlTag> FTags;
  std::map<std::string, std::optional<std::string>> FChanged;
};

}  // namespace web::testing
