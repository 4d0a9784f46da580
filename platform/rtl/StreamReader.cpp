// Applying a parsed tree: creating the components by class name, setting their properties and
// fields, binding events to the root's published methods and resolving references by name once
// the whole tree is read. Everything created is recorded and destroyed again if any step fails.
#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/StreamingInternal.h"
#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

using streaming::Fail;
using streaming::ItemNode;
using streaming::ObjectNode;
using streaming::ParseText;
using streaming::PropNode;
using streaming::TextPos;
using streaming::ValueNode;

class Reader {
 public:
  explicit Reader(TComponent& root) : FRoot(root) {}

  // Applies `node` to the root; on failure destroys what it created and rethrows.
  void Apply(const ObjectNode& node) {
    FRoot.BeginLoading();
    try {
      if (!node.Name.empty() && node.Name != FRoot.GetName()) {
        WithPos(node.Pos, [&] { FRoot.SetName(node.Name); });
      }
      ApplyProperties(FRoot, node.Props);
      for (const ObjectNode& child : node.Children) {
        ReadChild(child, nullptr);
      }
      ResolveReferences();
    } catch (...) {
      DestroyCreated();
      FRoot.Loaded();
      FRoot.EndReading();
      throw;
    }
    FRoot.Loaded();
    FRoot.EndReading();
    for (TComponent* component : FCreated) {
      component->Loaded();
      component->EndReading();
    }
  }

 private:
  struct Fixup {
    TObject* Object;
    const TPropInfo* Prop;
    std::string Name;
    TextPos Pos;
  };

  template <class F>
  void WithPos(TextPos pos, F&& f) {
    try {
      f();
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& e) {
      Fail(pos, e.Message());
    }
  }

  void DestroyCreated() {
    for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
      delete *it;
    }
    FCreated.clear();
  }

  void ReadChild(const ObjectNode& node, TComponent* parent) {
    const TClassInfo* info = FindClass(node.ClassName);
    if (info == nullptr || !info->NewComponent) {
      Fail(node.ClassPos, "Class " + node.ClassName + " not found");
    }
    TComponent* component = info->NewComponent(&FRoot);
    FCreated.push_back(component);
    component->BeginLoading();
    WithPos(node.Pos, [&] {
      component->SetName(node.Name);
      if (parent != nullptr) {
        component->SetParentComponent(parent);
      }
      if (const TFieldInfo* field = FRoot.ClassInfo().FindField(node.Name)) {
        try {
          field->Set(FRoot, component);
        } catch (const EInvalidCast&) {
          throw EReadError("Field " + node.Name + " of " + FRoot.ClassName() + " is not a " +
                           node.ClassName);
        }
      }
    });
    ApplyProperties(*component, node.Props);
    for (const ObjectNode& child : node.Children) {
      ReadChild(child, component);
    }
  }

  void ApplyProperties(TObject& object, const std::vector<PropNode>& props) {
    for (const PropNode& prop : props) {
      const TPropInfo* info = object.ClassInfo().FindProperty(prop.Name);
      if (info == nullptr || (!info->Stored && !SameText(prop.Name, "Name"))) {
        Fail(prop.Pos, "Property " + prop.Name + " does not exist in " + object.ClassName());
      }
      ApplyProperty(object, *info, prop);
    }
  }

  [[noreturn]] void WrongValue(const PropNode& prop, const TPropInfo& info) {
    Fail(prop.IsSubObject ? prop.Pos : prop.Value.Pos,
         "Invalid value for property " + info.Name + " of type " + info.PropType->GetName());
  }

  void ApplyProperty(TObject& object, const TPropInfo& info, const PropNode& prop) {
    const TTypeKind kind = info.PropType->Kind;
    if (prop.IsSubObject && !(kind == TTypeKind::Class && info.Role == TClassPropRole::SubObject)) {
      WrongValue(prop, info);
    }
    switch (kind) {
      case TTypeKind::Method:
        if (prop.Value.Kind != ValueNode::VK::Ident) {
          WrongValue(prop, info);
        }
        WithPos(prop.Value.Pos, [&] {
          info.SetMethod(object, TMethodRef{&FRoot, prop.Value.Text});
        });
        return;
      case TTypeKind::Class:
        ApplyClassProperty(object, info, prop);
        return;
      default:
        if (!info.SetValue) {
          Fail(prop.Pos, "Property " + info.Name + " is read-only");
        }
        WithPos(prop.Value.Pos, [&] { info.SetValue(object, ScalarValue(info, prop)); });
    }
  }

  Variant ScalarValue(const TPropInfo& info, const PropNode& prop) {
    const ValueNode& v = prop.Value;
    switch (info.PropType->Kind) {
      case TTypeKind::String:
        if (v.Kind == ValueNode::VK::String) {
          return v.Text;
        }
        break;
      case TTypeKind::Boolean:
        if (v.Kind == ValueNode::VK::Ident &&
            (SameText(v.Text, "True") || SameText(v.Text, "False"))) {
          return SameText(v.Text, "True");
        }
        break;
      case TTypeKind::Enumeration:
        if (v.Kind == ValueNode::VK::Ident) {
          return v.Text;
        }
        break;
      case TTypeKind::Integer:
        if (v.Kind == ValueNode::VK::Integer) {
          return v.Integer;
        }
        break;
      case TTypeKind::Float:
        if (v.Kind == ValueNode::VK::Float) {
          return v.Float;
        }
        if (v.Kind == ValueNode::VK::Integer) {
          return static_cast<double>(v.Integer);
        }
        break;
      case TTypeKind::Class:
      case TTypeKind::Method:
        break;
    }
    WrongValue(prop, info);
  }

  void ApplyClassProperty(TObject& object, const TPropInfo& info, const PropNode& prop) {
    if (info.Role == TClassPropRole::Reference) {
      if (prop.Value.Kind != ValueNode::VK::Ident) {
        WrongValue(prop, info);
      }
      FReferences.push_back({&object, &info, prop.Value.Text, prop.Value.Pos});
      return;
    }
    TObject* sub = info.GetObject(object);
    if (sub == nullptr) {
      Fail(prop.Pos, "Property " + info.Name + " has no object");
    }
    if (prop.IsSubObject) {
      ApplyProperties(*sub, prop.Nested);
    } else if (auto* strings = dynamic_cast<TStrings*>(sub);
               strings != nullptr && prop.Value.Kind == ValueNode::VK::List) {
      WithPos(prop.Value.Pos, [&] {
        strings->Clear();
        for (const std::string& s : prop.Value.List) {
          strings->Add(s);
        }
      });
    } else if (auto* collection = dynamic_cast<TCollection*>(sub);
               collection != nullptr && prop.Value.Kind == ValueNode::VK::Items) {
      collection->Clear();
      for (const ItemNode& item : prop.Value.Items) {
        ApplyProperties(*collection->Add(), item.Props);
      }
    } else {
      WrongValue(prop, info);
    }
  }

  void ResolveReferences() {
    for (const Fixup& fixup : FReferences) {
      TComponent* target = nullptr;
      if (!SameText(fixup.Name, "nil")) {
        target = SameText(fixup.Name, FRoot.GetName()) ? &FRoot : FRoot.FindComponent(fixup.Name);
        if (target == nullptr) {
          Fail(fixup.Pos, "Unresolved reference to '" + fixup.Name + "'");
        }
      }
      WithPos(fixup.Pos, [&] { fixup.Prop->SetObject(*fixup.Object, target); });
    }
  }

  TComponent& FRoot;
  std::vector<TComponent*> FCreated;
  std::vector<Fixup> FReferences;
};

const TClassInfo& RootClass(const ObjectNode& node) {
  const TClassInfo* info = FindClass(node.ClassName);
  if (info == nullptr || !info->NewComponent) {
    Fail(node.ClassPos, "Class " + node.ClassName + " not found");
  }
  return *info;
}

}  // namespace

std::unique_ptr<TComponent> ReadComponent(std::string_view text) {
  const ObjectNode node = ParseText(text);
  const TClassInfo& info = RootClass(node);
  std::unique_ptr<TComponent> root(info.NewComponent(nullptr));
  Reader(*root).Apply(node);
  return root;
}

void ReadComponentInto(std::string_view text, TComponent& root) {
  const ObjectNode node = ParseText(text);
  const TClassInfo* info = FindClass(node.ClassName);
  if (info == nullptr) {
    // The root need not be registered: it exists already, so its own class is enough.
    info = SameText(node.ClassName, root.ClassName()) ? &root.ClassInfo() : nullptr;
  }
  if (info == nullptr || !root.InheritsFrom(*info)) {
    Fail(node.ClassPos, "Cannot read a " + node.ClassName + " into a " + root.ClassName());
  }
  Reader(root).Apply(node);
}

std::string ReadDesignedComponent(std::string_view text, TComponent& root) {
  const ObjectNode node = ParseText(text);
  root.SetDesigning(true);
  Reader(root).Apply(node);
  root.SetDesigning(true);
  return node.ClassName;
}

}  // namespace rtl
