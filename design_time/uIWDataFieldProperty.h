// The Object Inspector's editor of a bindary's column-name properties (UserNameField,
// PermissionField, ...): a drop-down of the field names of the data set the bindary is bound to,
// shown sorted, from the first selected bindary; a value stays typable. A typed or chosen value
// loses what comes before its first period ("Users.UserName" is stored as "UserName"), into
// every selected bindary.
#pragma once
#pragma GCC visibility push(default)

#include "platform/ide/PropertyEditors.h"
#include "platform/rtl/Strings.h"

namespace dt {

class TzylDataFieldProperty : public ide::TStringProperty {
  RTL_CLASS(TzylDataFieldProperty)

 public:
  ide::TPropertyAttributes GetAttributes() override;
  // Each name of GetValueList, in its order.
  void GetValues(const std::function<void(const std::string&)>& Proc) override;
  void SetValue(const std::string& Value) override;

  // Replaces `List` with the field names of the first selected object's data set, in field
  // order; leaves it as it is when that object is no bindary or is bound to no data set.
  void GetValueList(rtl::TStrings& List);
};

// `value` less everything up to and including its first period.
std::string WithoutQualifier(const std::string& value);

}  // namespace dt

#pragma GCC visibility pop
