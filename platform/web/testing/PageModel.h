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

  // The fields a submit sends now: enabled inputs with a name, radio buttons and check boxes only
  // when checked, each changed as the user set it.
  TFormFields Fields() const;
  // A change by the user: a value for a text box or hidden field, the chosen radio value, or
  // nullopt to uncheck a check box.
  void SetField(const std::string& name, std::optional<std::string> value);

 private:
  // Offset after the end tag of the element whose start tag is `tag`.
  size_t ElementEnd(const THtmlTag& tag) const;

  std::string FHtml;
  std::vector<THtmlTag> FTags;
  std::map<std::string, std::optional<std::string>> FChanged;
};

}  // namespace web::testing
