// What design packages register: the palette's pages with their component classes, component
// editors by component class and property editors by property type, owning class and property
// name. The host owns a registry and makes it the one that registrations reach while it loads a
// package (TRegistryScope), as Register procedures take no arguments.
//
// Matching: an editor registered for a class serves that class and every class derived from it,
// components and persistent sub-objects alike; among the registrations that match, the latest
// wins. Properties without a registered editor get the base editor of their kind.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Units.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/ide/ComponentEditors.h"
#include "platform/ide/PropertyEditors.h"

namespace ide {

struct TPalettePage {
  std::string Name;
  std::vector<const rtl::TClassInfo*> Classes;  // in the order they were registered
};

struct TComponentEditorRow {
  const rtl::TClassInfo* ComponentClass;
  const rtl::TClassInfo* EditorClass;
};

struct TPropertyEditorRow {
  const rtl::TTypeInfo* PropertyType;
  const rtl::TClassInfo* OwnerClass;  // null: any class
  std::string PropertyName;           // empty: any property of the type
  const rtl::TClassInfo* EditorClass;
};

class TDesignRegistry {
 public:
  void RegisterComponents(const std::string& page, std::vector<const rtl::TClassInfo*> classes);
  // Raises rtl::Exception when `editor` is no component editor class.
  void RegisterComponentEditor(const rtl::TClassInfo& component, const rtl::TClassInfo& editor);
  // Raises rtl::Exception when `editor` is no property editor class.
  void RegisterPropertyEditor(const rtl::TTypeInfo& type, const rtl::TClassInfo* owner,
                              std::string name, const rtl::TClassInfo& editor);

  const std::vector<TPalettePage>& Palette() const { return FPalette; }
  const std::vector<TComponentEditorRow>& ComponentEditors() const { return FComponentEditors; }
  const std::vector<TPropertyEditorRow>& PropertyEditors() const { return FPropertyEditors; }

  // The editor classes that serve a component class and a property of an object's class.
  const rtl::TClassInfo& ComponentEditorClassFor(const rtl::TClassInfo& component) const;
  const rtl::TClassInfo& PropertyEditorClassFor(const rtl::TClassInfo& objectClass,
                                                const rtl::TPropInfo& prop) const;

  std::unique_ptr<TComponentEditor> CreateComponentEditor(rtl::TComponent& component,
                                                          TDesigner& designer) const;
  std::unique_ptr<TPropertyEditor> CreatePropertyEditor(TDesigner& designer,
                                                        std::vector<rtl::TPersistent*> objects,
                                                        const rtl::TPropInfo& prop) const;
  // Editors of the published properties of the selection, as the Object Inspector lists them:
  // with several objects, only the properties all of them publish and whose editors allow it.
  std::vector<std::unique_ptr<TPropertyEditor>> GetProperties(
      TDesigner& designer, std::vector<rtl::TPersistent*> objects) const;

 private:
  std::vector<TPalettePage> FPalette;
  std::vector<TComponentEditorRow> FComponentEditors;
  std::vector<TPropertyEditorRow> FPropertyEditors;
};

// The registry that the free registration procedures reach for its lifetime.
class TRegistryScope {
 public:
  explicit TRegistryScope(TDesignRegistry& registry);
  ~TRegistryScope();
  TRegistryScope(const TRegistryScope&) = delete;
  TRegistryScope& operator=(const TRegistryScope&) = delete;

 private:
  TDesignRegistry* FPrevious;
};

// The registry in scope; raises rtl::Exception outside a TRegistryScope.
TDesignRegistry& ActiveRegistry();

// The procedures that a package's Register calls; they reach the registry in scope.
void RegisterComponents(const std::string& page, std::vector<const rtl::TClassInfo*> classes);
void RegisterComponentEditor(const rtl::TClassInfo& component, const rtl::TClassInfo& editor);
void RegisterPropertyEditor(const rtl::TTypeInfo& type, const rtl::TClassInfo* owner,
                            std::string name, const rtl::TClassInfo& editor);

// The design-time interfaces' unit.
extern rtl::TUnit DesignInterfacesUnit;

}  // namespace ide

#pragma GCC visibility pop
