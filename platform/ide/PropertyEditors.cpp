// The base property editors: value text of each property kind, value lists, references by name,
// sub-objects and event handler names.
#include "platform/ide/PropertyEditors.h"

#include <algorithm>
#include <charconv>

#include "platform/ide/Registry.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Strings.h"

namespace ide {
namespace {

[[noreturn]] void InvalidValue(const std::string& value, const std::string& prop) {
  throw rtl::Exception("'" + value + "' is not a valid value for " + prop);
}

int64_t ParseInteger(const std::string& text, const rtl::TTypeInfo& type, const std::string& prop) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw rtl::Exception("'" + text + "' is not a valid integer value");
  }
  if (value < type.MinValue || value > type.MaxValue) {
    throw rtl::Exception("The value of " + prop + " must be between " +
                         std::to_string(type.MinValue) + " and " + std::to_string(type.MaxValue));
  }
  return value;
}

double ParseFloat(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw rtl::Exception("'" + text + "' is not a valid floating point value");
  }
  return value;
}

std::string FloatText(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::vector<std::string> EnumNames(const rtl::TTypeInfo& type) {
  return type.Kind == rtl::TTypeKind::Boolean ? std::vector<std::string>{"False", "True"}
                                              : type.EnumNames;
}

rtl::TComponent* TargetOf(const rtl::TPropInfo& prop, const rtl::TObject& object) {
  return dynamic_cast<rtl::TComponent*>(prop.GetObject(object));
}

}  // namespace

void TPropertyEditor::Attach(TDesigner& designer, std::vector<rtl::TPersistent*> objects,
                             const rtl::TPropInfo& prop) {
  if (objects.empty()) {
    throw rtl::Exception("A property editor needs a selected object");
  }
  std::vector<const rtl::TPropInfo*> props;
  for (const rtl::TPersistent* object : objects) {
    const rtl::TPropInfo* own = object->ClassInfo().FindProperty(prop.Name);
    if (own == nullptr || own->PropType != prop.PropType) {
      throw rtl::Exception(object->ClassName() + " has no property " + prop.Name + " of type " +
                           prop.PropType->GetName());
    }
    props.push_back(own);
  }
  FDesigner = &designer;
  FObjects = std::move(objects);
  FProps = std::move(props);
}

TPropertyAttributes TPropertyEditor::GetAttributes() {
  return paRevertable;
}

std::string TPropertyEditor::GetValue() {
  return "(Unknown)";
}

void TPropertyEditor::SetValue(const std::string& /*value*/) {}

void TPropertyEditor::GetValues(const std::function<void(const std::string&)>& /*proc*/) {}

void TPropertyEditor::GetProperties(
    const std::function<void(std::unique_ptr<TPropertyEditor>)>& /*proc*/) {}

void TPropertyEditor::Edit() {}

bool TPropertyEditor::AllEqual() {
  return GetPropCount() == 1;
}

rtl::TPersistent& TPropertyEditor::GetComponent(int index) const {
  return *FObjects.at(static_cast<size_t>(index));
}

const rtl::TPropInfo& TPropertyEditor::PropOf(int index) const {
  return *FProps.at(static_cast<size_t>(index));
}

bool TPropertyEditor::EveryObjectLikeTheFirst(const std::function<bool(int)>& same) const {
  for (int i = 1; i < GetPropCount(); ++i) {
    if (!same(i)) {
      return false;
    }
  }
  return true;
}

void TPropertyEditor::Modified() {
  FDesigner->Modified();
}

std::string TPropertyEditor::GetStrValueAt(int index) const {
  return PropOf(index).GetValue(GetComponent(index)).AsString();
}

void TPropertyEditor::SetStrValue(const std::string& value) {
  SetVariantValue(rtl::Variant(value));
}

int64_t TPropertyEditor::GetOrdValueAt(int index) const {
  return PropOf(index).GetValue(GetComponent(index)).AsInteger();
}

void TPropertyEditor::SetOrdValue(int64_t value) {
  SetVariantValue(rtl::Variant(value));
}

void TPropertyEditor::SetVariantValue(const rtl::Variant& value) {
  for (int i = 0; i < GetPropCount(); ++i) {
    if (!PropOf(i).SetValue) {
      throw rtl::Exception("The property " + GetName() + " is read-only");
    }
    PropOf(i).SetValue(GetComponent(i), value);
  }
  Modified();
}

const rtl::TClassInfo& TPropertyEditor::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TPropertyEditor>("TPropertyEditor");
  return info;
}

bool TStringProperty::AllEqual() {
  return EveryObjectLikeTheFirst([this](int i) { return GetStrValueAt(i) == GetStrValue(); });
}

const rtl::TClassInfo& TStringProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TStringProperty, TPropertyEditor>("TStringProperty");
  return info;
}

const rtl::TClassInfo& TComponentNameProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TComponentNameProperty, TStringProperty>("TComponentNameProperty");
  return info;
}

TPropertyAttributes TOrdinalProperty::GetAttributes() {
  const rtl::TTypeKind kind = GetPropType().Kind;
  const bool listed = kind == rtl::TTypeKind::Enumeration || kind == rtl::TTypeKind::Boolean;
  return paMultiSelect | paRevertable | (listed ? paValueList | paSortList : 0);
}

std::string TOrdinalProperty::GetValue() {
  const rtl::TTypeInfo& type = GetPropType();
  switch (type.Kind) {
    case rtl::TTypeKind::Boolean:
      return PropOf(0).GetValue(GetComponent(0)).AsBoolean() ? "True" : "False";
    case rtl::TTypeKind::Enumeration:
      return type.EnumNames.at(static_cast<size_t>(GetOrdValueAt(0)));
    case rtl::TTypeKind::Float:
      return FloatText(PropOf(0).GetValue(GetComponent(0)).AsFloat());
    default:
      return std::to_string(GetOrdValueAt(0));
  }
}

void TOrdinalProperty::SetValue(const std::string& value) {
  const rtl::TTypeInfo& type = GetPropType();
  switch (type.Kind) {
    case rtl::TTypeKind::Enumeration:
    case rtl::TTypeKind::Boolean: {
      const std::vector<std::string> names = EnumNames(type);
      const auto it = std::find_if(names.begin(), names.end(),
                                   [&](const std::string& n) { return rtl::SameText(n, value); });
      if (it == names.end()) {
        InvalidValue(value, GetName());
      }
      const auto ordinal = static_cast<int64_t>(it - names.begin());
      SetVariantValue(type.Kind == rtl::TTypeKind::Boolean ? rtl::Variant(ordinal == 1)
                                                           : rtl::Variant(ordinal));
      return;
    }
    case rtl::TTypeKind::Float:
      SetVariantValue(rtl::Variant(ParseFloat(value)));
      return;
    default:
      SetOrdValue(ParseInteger(value, type, GetName()));
  }
}

void TOrdinalProperty::GetValues(const std::function<void(const std::string&)>& proc) {
  for (const std::string& name : EnumNames(GetPropType())) {
    proc(name);
  }
}

bool TOrdinalProperty::AllEqual() {
  return EveryObjectLikeTheFirst([this](int i) {
    return PropOf(i).GetValue(GetComponent(i)) == PropOf(0).GetValue(GetComponent(0));
  });
}

const rtl::TClassInfo& TOrdinalProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TOrdinalProperty, TPropertyEditor>("TOrdinalProperty");
  return info;
}

TPropertyAttributes TComponentProperty::GetAttributes() {
  return paMultiSelect | paValueList | paSortList | paRevertable;
}

std::string TComponentProperty::GetValue() {
  const rtl::TComponent* target = TargetOf(PropOf(0), GetComponent(0));
  return target != nullptr ? target->GetName() : std::string();
}

void TComponentProperty::SetValue(const std::string& value) {
  rtl::TComponent& root = GetDesigner().GetRoot();
  rtl::TComponent* target = nullptr;
  if (!value.empty()) {
    target = rtl::SameText(value, root.GetName()) ? &root : root.FindComponent(value);
    if (target == nullptr || !target->InheritsFrom(GetPropType().ClassType())) {
      InvalidValue(value, GetName());
    }
  }
  for (int i = 0; i < GetPropCount(); ++i) {
    PropOf(i).SetObject(GetComponent(i), target);
  }
  Modified();
}

void TComponentProperty::GetValues(const std::function<void(const std::string&)>& proc) {
  rtl::TComponent& root = GetDesigner().GetRoot();
  const rtl::TClassInfo& wanted = GetPropType().ClassType();
  if (root.InheritsFrom(wanted)) {
    proc(root.GetName());
  }
  for (int i = 0; i < root.GetComponentCount(); ++i) {
    const rtl::TComponent* component = root.GetComponent(i);
    if (component->InheritsFrom(wanted) && !component->GetName().empty()) {
      proc(component->GetName());
    }
  }
}

bool TComponentProperty::AllEqual() {
  return EveryObjectLikeTheFirst([this](int i) {
    return TargetOf(PropOf(i), GetComponent(i)) == TargetOf(PropOf(0), GetComponent(0));
  });
}

const rtl::TClassInfo& TComponentProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TComponentProperty, TPropertyEditor>("TComponentProperty");
  return info;
}

TPropertyAttributes TClassProperty::GetAttributes() {
  return paSubProperties | paReadOnly;
}

std::string TClassProperty::GetValue() {
  const rtl::TObject* sub = PropOf(0).GetObject(GetComponent(0));
  return "(" + (sub != nullptr ? sub->ClassName() : GetPropType().GetName()) + ")";
}

void TClassProperty::SetValue(const std::string& /*value*/) {
  throw rtl::Exception("The property " + GetName() + " is read-only");
}

void TClassProperty::GetProperties(
    const std::function<void(std::unique_ptr<TPropertyEditor>)>& proc) {
  std::vector<rtl::TPersistent*> subs;
  for (int i = 0; i < GetPropCount(); ++i) {
    if (auto* sub = dynamic_cast<rtl::TPersistent*>(PropOf(i).GetObject(GetComponent(i)))) {
      subs.push_back(sub);
    }
  }
  if (subs.size() != static_cast<size_t>(GetPropCount())) {
    return;
  }
  for (auto& editor : GetDesigner().GetRegistry().GetProperties(GetDesigner(), subs)) {
    proc(std::move(editor));
  }
}

const rtl::TClassInfo& TClassProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TClassProperty, TPropertyEditor>("TClassProperty");
  return info;
}

std::string TMethodProperty::GetValue() {
  return PropOf(0).GetMethod(GetComponent(0)).MethodName;
}

void TMethodProperty::SetValue(const std::string& value) {
  if (!value.empty() && !rtl::IsValidIdent(value)) {
    throw rtl::Exception("'" + value + "' is not a valid method name");
  }
  rtl::TComponent* root = value.empty() ? nullptr : &GetDesigner().GetRoot();
  for (int i = 0; i < GetPropCount(); ++i) {
    PropOf(i).SetMethod(GetComponent(i), rtl::TMethodRef{root, value});
  }
  Modified();
}

void TMethodProperty::Edit() {
  if (!GetValue().empty()) {
    return;
  }
  const auto* component = dynamic_cast<const rtl::TComponent*>(&GetComponent(0));
  std::string event = GetName();
  if (event.size() > 2 && rtl::SameText(event.substr(0, 2), "On")) {
    event.erase(0, 2);
  }
  SetValue((component != nullptr ? component->GetName() : std::string()) + event);
}

bool TMethodProperty::AllEqual() {
  return EveryObjectLikeTheFirst(
      [this](int i) { return PropOf(i).GetMethod(GetComponent(i)).MethodName == GetValue(); });
}

const rtl::TClassInfo& TMethodProperty::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TMethodProperty, TPropertyEditor>("TMethodProperty");
  return info;
}

std::vector<std::string> ValueList(TPropertyEditor& editor) {
  std::vector<std::string> values;
  editor.GetValues([&values](const std::string& value) { values.push_back(value); });
  if ((editor.GetAttributes() & paSortList) != 0) {
    std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
      return rtl::CompareText(a, b) < 0;
    });
  }
  return values;
}

}  // namespace ide
