// The registry of palette pages and editors, the matching of editors to classes and properties,
// and the registry in scope that a package's Register reaches.
#include "platform/ide/Registry.h"

#include <algorithm>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace ide {
namespace {

// The registry that registrations reach while a host loads a package; set only by
// TRegistryScope.
TDesignRegistry* gActiveRegistry = nullptr;

void RequireEditorClass(const rtl::TClassInfo& editor, const rtl::TClassInfo& base) {
  if (!editor.InheritsFrom(base) || !editor.NewObject) {
    throw rtl::Exception(editor.Name + " is no " + base.Name + " class that can be created");
  }
}

// The base editor of a property's kind.
const rtl::TClassInfo& BaseEditorClass(const rtl::TClassInfo& objectClass,
                                       const rtl::TPropInfo& prop) {
  switch (prop.PropType->Kind) {
    case rtl::TTypeKind::String:
      return objectClass.InheritsFrom(rtl::TComponent::StaticClassInfo()) &&
                     rtl::SameText(prop.Name, "Name")
                 ? TComponentNameProperty::StaticClassInfo()
                 : TStringProperty::StaticClassInfo();
    case rtl::TTypeKind::Method:
      return TMethodProperty::StaticClassInfo();
    case rtl::TTypeKind::Class:
      return prop.Role == rtl::TClassPropRole::Reference ? TComponentProperty::StaticClassInfo()
                                                         : TClassProperty::StaticClassInfo();
    default:
      return TOrdinalProperty::StaticClassInfo();
  }
}

template <class T>
std::unique_ptr<T> Create(const rtl::TClassInfo& info) {
  std::unique_ptr<rtl::TObject> object = info.NewObject();
  auto* typed = dynamic_cast<T*>(object.get());
  if (typed == nullptr) {
    throw rtl::Exception(info.Name + " is no " + T::StaticClassInfo().Name + " class");
  }
  object.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

void TDesignRegistry::RegisterComponents(const std::string& page,
                                         std::vector<const rtl::TClassInfo*> classes) {
  auto it = std::find_if(FPalette.begin(), FPalette.end(),
                         [&](const TPalettePage& p) { return p.Name == page; });
  if (it == FPalette.end()) {
    it = FPalette.insert(FPalette.end(), TPalettePage{page, {}});
  }
  for (const rtl::TClassInfo* info : classes) {
    if (!info->NewComponent) {
      throw rtl::Exception(info->Name + " is no component class that can be placed on a form");
    }
    it->Classes.push_back(info);
  }
}

void TDesignRegistry::RegisterComponentEditor(const rtl::TClassInfo& component,
                                              const rtl::TClassInfo& editor) {
  RequireEditorClass(editor, TComponentEditor::StaticClassInfo());
  FComponentEditors.push_back({&component, &editor});
}

void TDesignRegistry::RegisterPropertyEditor(const rtl::TTypeInfo& type,
                                             const rtl::TClassInfo* owner, std::string name,
                                             const rtl::TClassInfo& editor) {
  RequireEditorClass(editor, TPropertyEditor::StaticClassInfo());
  FPropertyEditors.push_back({&type, owner, std::move(name), &editor});
}

const rtl::TClassInfo& TDesignRegistry::ComponentEditorClassFor(
    const rtl::TClassInfo& component) const {
  for (auto it = FComponentEditors.rbegin(); it != FComponentEditors.rend(); ++it) {
    if (component.InheritsFrom(*it->ComponentClass)) {
      return *it->EditorClass;
    }
  }
  return TDefaultEditor::StaticClassInfo();
}

const rtl::TClassInfo& TDesignRegistry::PropertyEditorClassFor(const rtl::TClassInfo& objectClass,
                                                               const rtl::TPropInfo& prop) const {
  for (auto it = FPropertyEditors.rbegin(); it != FPropertyEditors.rend(); ++it) {
    if (it->PropertyType == prop.PropType &&
        (it->OwnerClass == nullptr || objectClass.InheritsFrom(*it->OwnerClass)) &&
        (it->PropertyName.empty() || rtl::SameText(it->PropertyName, prop.Name))) {
      return *it->EditorClass;
    }
  }
  return BaseEditorClass(objectClass, prop);
}

std::unique_ptr<TComponentEditor> TDesignRegistry::CreateComponentEditor(
    rtl::TComponent& component, TDesigner& designer) const {
  auto editor = Create<TComponentEditor>(ComponentEditorClassFor(component.ClassInfo()));
  editor->Attach(component, designer);
  return editor;
}

std::unique_ptr<TPropertyEditor> TDesignRegistry::CreatePropertyEditor(
    TDesigner& designer, std::vector<rtl::TPersistent*> objects, const rtl::TPropInfo& prop) const {
  auto editor = Create<TPropertyEditor>(PropertyEditorClassFor(objects.at(0)->ClassInfo(), prop));
  editor->Attach(designer, std::move(objects), prop);
  return editor;
}

std::vector<std::unique_ptr<TPropertyEditor>> TDesignRegistry::GetProperties(
    TDesigner& designer, std::vector<rtl::TPersistent*> objects) const {
  std::vector<std::unique_ptr<TPropertyEditor>> editors;
  if (objects.empty()) {
    return editors;
  }
  for (const rtl::TPropInfo* prop : objects.front()->ClassInfo().AllProperties()) {
    const bool everywhere = std::all_of(objects.begin(), objects.end(), [&](auto* object) {
      const rtl::TPropInfo* own = object->ClassInfo().FindProperty(prop->Name);
      return own != nullptr && own->PropType == prop->PropType;
    });
    if (!everywhere) {
      continue;
    }
    auto editor = CreatePropertyEditor(designer, objects, *prop);
    if (objects.size() == 1 || (editor->GetAttributes() & paMultiSelect) != 0) {
      editors.push_back(std::move(editor));
    }
  }
  return editors;
}

TRegistryScope::TRegistryScope(TDesignRegistry& registry) : FPrevious(gActiveRegistry) {
  gActiveRegistry = &registry;
}

TRegistryScope::~TRegistryScope() {
  gActiveRegistry = FPrevious;
}

TDesignRegistry& ActiveRegistry() {
  if (gActiveRegistry == nullptr) {
    throw rtl::Exception(
        "Components and editors are registered only while a designer loads a "
        "package");
  }
  return *gActiveRegistry;
}

void RegisterComponents(const std::string& page, std::vector<const rtl::TClassInfo*> classes) {
  ActiveRegistry().RegisterComponents(page, std::move(classes));
}

void RegisterComponentEditor(const rtl::TClassInfo& component, const rtl::TClassInfo& editor) {
  ActiveRegistry().RegisterComponentEditor(component, editor);
}

void RegisterPropertyEditor(const rtl::TTypeInfo& type, const rtl::TClassInfo* owner,
                            std::string name, const rtl::TClassInfo& editor) {
  ActiveRegistry().RegisterPropertyEditor(type, owner, std::move(name), editor);
}

constinit rtl::TUnit DesignInterfacesUnit("DesignInterfaces");

}  // namespace ide
