#include "design_time/uIWDataFieldProperty.h"

#include "core/Bindaries.h"
#include "platform/rtl/ClassBuilder.h"

namespace dt {

ide::TPropertyAttributes TzylDataFieldProperty::GetAttributes() {
  return ide::paValueList | ide::paMultiSelect | ide::paSortList;
}

void TzylDataFieldProperty::GetValueList(rtl::TStrings& List) {
  if (GetPropCount() == 0) {
    return;
  }
  const auto* bindary = dynamic_cast<const core::TzylBindary*>(&GetComponent(0));
  db::TDataSet* dataSet = bindary != nullptr ? bindary->GetDataSet() : nullptr;
  if (dataSet == nullptr) {
    return;
  }
  rtl::TStringList names;
  dataSet->GetFieldNames(names);
  List.Assign(&names);
}

void TzylDataFieldProperty::GetValues(const std::function<void(const std::string&)>& Proc) {
  rtl::TStringList names;
  GetValueList(names);
  for (int i = 0; i < names.Count(); ++i) {
    Proc(names[i]);
  }
}

void TzylDataFieldProperty::SetValue(const std::string& Value) {
  SetStrValue(WithoutQualifier(Value));
}

std::string WithoutQualifier(const std::string& value) {
  const size_t period = value.find('.');
  return period == std::string::npos ? value : value.substr(period + 1);
}

const rtl::TClassInfo& TzylDataFieldProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylDataFieldProperty, ide::TStringProperty>("TzylDataFieldProperty");
  return info;
}

}  // namespace dt
