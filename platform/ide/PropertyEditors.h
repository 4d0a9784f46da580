// Property editors: what the Object Inspector shows and edits of one published property of the
// selected objects (components, or persistent sub-objects of them such as a manager's bindaries).
// An editor class is registered for a property type, an owning class and a property name
// (Registry.h); the base classes here serve every property without an editor of its own.
//
// An editor is created by class (its type information's factory), then attached to the designer,
// the selection and the property. Editors keep no state beyond that.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ide/Designer.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/TypeInfo.h"

namespace ide {

// What an editor offers: a set of these flags.
enum TPropertyAttribute : uint32_t {
  paValueList = 1 << 0,      // a drop-down list of values (GetValues)
  paSubProperties = 1 << 1,  // the value has properties of its own (GetProperties)
  paDialog = 1 << 2,         // an ellipsis button that runs Edit
  paMultiSelect = 1 << 3,    // shown when several objects are selected
  paSortList = 1 << 4,       // the value list is shown sorted
  paReadOnly = 1 << 5,       // the value text cannot be typed
  paRevertable = 1 << 6,     // the value can be put back to what it was
};
using TPropertyAttributes = uint32_t;

class TPropertyEditor : public rtl::TObject {
  RTL_CLASS(TPropertyEditor)

 public:
  // Attaches the editor to `objects` (at least one), each of whose classes publishes a property
  // of `prop`'s name and type; raises rtl::Exception otherwise.
  void Attach(TDesigner& designer, std::vector<rtl::TPersistent*> objects,
              const rtl::TPropInfo& prop);

  virtual TPropertyAttributes GetAttributes();
  // The value text of the first selected object.
  virtual std::string GetValue();
  // Sets the value of every selected object from `value`; raises rtl::Exception for a text the
  // property cannot take, changing nothing.
  virtual void SetValue(const std::string& value);
  // Calls `proc` with each value of the value list.
  virtual void GetValues(const std::function<void(const std::string&)>& proc);
  // Calls `proc` with an editor of each property of the value (paSubProperties).
  virtual void GetProperties(const std::function<void(std::unique_ptr<TPropertyEditor>)>& proc);
  // The dialog (paDialog) or the double-click action.
  virtual void Edit();
  // Whether every selected object holds the same value; the base knows only one object.
  virtual bool AllEqual();

  std::string GetName() const { return FProps.front()->Name; }
  // The property as the first selected object's class publishes it.
  const rtl::TPropInfo& GetPropInfo() const { return *FProps.front(); }
  const rtl::TTypeInfo& GetPropType() const { return *FProps.front()->PropType; }
  int GetPropCount() const { return static_cast<int>(FObjects.size()); }
  rtl::TPersistent& GetComponent(int index) const;
  // The property as the class of selected object `index` publishes it.
  const rtl::TPropInfo& PropOf(int index) const;
  TDesigner& GetDesigner() const { return *FDesigner; }
  // Tells the designer that the module changed.
  void Modified();

 protected:
  std::string GetStrValueAt(int index) const;
  std::string GetStrValue() const { return GetStrValueAt(0); }
  void SetStrValue(const std::string& value);
  int64_t GetOrdValueAt(int index) const;
  void SetOrdValue(int64_t value);
  // Whether `same(index)` holds for every selected object after the first.
  bool EveryObjectLikeTheFirst(const std::function<bool(int)>& same) const;
  // Sets the raw value of every selected object, then tells the designer.
  void SetVariantValue(const rtl::Variant& value);

 private:
  TDesigner* FDesigner = nullptr;
  std::vector<rtl::TPersistent*> FObjects;
  std::vector<const rtl::TPropInfo*> FProps;  // each object's own, by index
};

class TStringProperty : public TPropertyEditor {
  RTL_CLASS(TStringProperty)

 public:
  TPropertyAttributes GetAttributes() override { return paMultiSelect | paRevertable; }
  std::string GetValue() override { return GetStrValue(); }
  void SetValue(const std::string& value) override { SetStrValue(value); }
  bool AllEqual() override;
};

// A component's Name: one component's at a time.
class TComponentNameProperty : public TStringProperty {
  RTL_CLASS(TComponentNameProperty)

 public:
  TPropertyAttributes GetAttributes() override { return paRevertable; }
};

// Integers, enumerations (and Booleans) and floats.
class TOrdinalProperty : public TPropertyEditor {
  RTL_CLASS(TOrdinalProperty)

 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
  void GetValues(const std::function<void(const std::string&)>& proc) override;
  bool AllEqual() override;
};

// A reference to another component of the designed module, chosen by name.
class TComponentProperty : public TPropertyEditor {
  RTL_CLASS(TComponentProperty)

 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  // An empty text clears the reference.
  void SetValue(const std::string& value) override;
  // The names of the module's components (and the root) of the property's class.
  void GetValues(const std::function<void(const std::string&)>& proc) override;
  bool AllEqual() override;
};

// An owned sub-object (a bindary, a collection, a string list), shown as "(TClass)" with its own
// properties below it.
class TClassProperty : public TPropertyEditor {
  RTL_CLASS(TClassProperty)

 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
  void GetProperties(const std::function<void(std::unique_ptr<TPropertyEditor>)>& proc) override;
};

// An event, shown as the name of the method it is to call.
class TMethodProperty : public TPropertyEditor {
  RTL_CLASS(TMethodProperty)

 public:
  TPropertyAttributes GetAttributes() override { return paMultiSelect | paRevertable; }
  std::string GetValue() override;
  // Names the method (an identifier; empty clears the event).
  void SetValue(const std::string& value) override;
  // Creates the handler's name when there is none ("btOKClick": the component's name and the
  // event's without "On") and tells the designer.
  void Edit() override;
  bool AllEqual() override;
};

// The value list of an editor as the Object Inspector shows it: sorted without regard to case
// when the editor sets paSortList, else in the editor's order.
std::vector<std::string> ValueList(TPropertyEditor& editor);

}  // namespace ide

#pragma GCC visibility pop
