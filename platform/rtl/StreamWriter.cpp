// Writing a component tree as text: published properties that differ from their declared
// defaults, sub-objects nested, references and events by name, children in their owner's order.
#include <charconv>
#include <cstdio>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char buffer[5];
          std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string FormatFloat(double value) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ptr);
  if (text.find_first_of(".eEn") == std::string::npos) {
    text += ".0";
  }
  return text;
}

class Writer {
 public:
  Writer(const TComponent& root, std::string_view rootClass) : FRoot(root), FRootClass(rootClass) {}

  std::string Write() {
    WriteObject(FRoot, 0);
    return std::move(FOut);
  }

 private:
  void Line(int indent, const std::string& text) {
    FOut.append(static_cast<size_t>(indent) * 2, ' ');
    FOut += text;
    FOut += '\n';
  }

  void WriteObject(const TComponent& component, int indent) {
    const std::string& name = component.GetName();
    const std::string className(&component == &FRoot ? FRootClass : component.ClassName());
    Line(indent, "object " + (name.empty() ? className : name + ": " + className));
    WriteProperties(component, indent + 1);
    component.GetChildren([&](TComponent* child) { WriteObject(*child, indent + 1); },
                          const_cast<TComponent*>(&FRoot));
    Line(indent, "end");
  }

  std::string ScalarText(const TPropInfo& prop, const Variant& value) {
    switch (prop.PropType->Kind) {
      case TTypeKind::String:
        return Quote(value.AsString());
      case TTypeKind::Boolean:
        return value.AsBoolean() ? "True" : "False";
      case TTypeKind::Enumeration:
        return prop.PropType->EnumNames.at(static_cast<size_t>(value.AsInteger()));
      case TTypeKind::Float:
        return FormatFloat(value.AsFloat());
      default:
        return std::to_string(value.AsInteger());
    }
  }

  void WriteProperties(const TObject& object, int indent) {
    for (const TPropInfo* prop : object.ClassInfo().AllProperties()) {
      if (prop->Stored) {
        WriteProperty(object, *prop, indent);
      }
    }
  }

  void WriteProperty(const TObject& object, const TPropInfo& prop, int indent) {
    switch (prop.PropType->Kind) {
      case TTypeKind::Method: {
        const TMethodRef ref = prop.GetMethod(object);
        if (ref.Data == &FRoot && !ref.MethodName.empty()) {
          Line(indent, prop.Name + " = " + ref.MethodName);
        }
        return;
      }
      case TTypeKind::Class:
        if (prop.Role == TClassPropRole::Reference) {
          const auto* target = dynamic_cast<const TComponent*>(prop.GetObject(object));
          if (target != nullptr && !target->GetName().empty()) {
            Line(indent, prop.Name + " = " + target->GetName());
          }
        } else if (const TObject* sub = prop.GetObject(object)) {
          WriteSubObject(prop.Name, *sub, indent);
        }
        return;
      default: {
        const Variant value = prop.GetValue(object);
        if (!IsDefaultValue(prop, value)) {
          Line(indent, prop.Name + " = " + ScalarText(prop, value));
        }
      }
    }
  }

  void WriteSubObject(const std::string& name, const TObject& sub, int indent) {
    if (const auto* strings = dynamic_cast<const TStrings*>(&sub)) {
      if (strings->Count() > 0) {
        Line(indent, name + " = (");
        for (int i = 0; i < strings->Count(); ++i) {
          Line(indent + 1, Quote(strings->Get(i)));
        }
        Line(indent, ")");
      }
      return;
    }
    if (const auto* collection = dynamic_cast<const TCollection*>(&sub)) {
      if (collection->GetCount() > 0) {
        Line(indent, name + " = <");
        for (int i = 0; i < collection->GetCount(); ++i) {
          Line(indent + 1, "item");
          WriteProperties(*collection->GetItem(i), indent + 2);
          Line(indent + 1, "end");
        }
        Line(indent, ">");
      }
      return;
    }
    // Nested properties are written only when one of them differs from its default.
    std::string saved = std::move(FOut);
    FOut.clear();
    WriteProperties(sub, indent + 1);
    std::string nested = std::move(FOut);
    FOut = std::move(saved);
    if (!nested.empty()) {
      Line(indent, name + " {");
      FOut += nested;
      Line(indent, "}");
    }
  }

  const TComponent& FRoot;
  std::string_view FRootClass;
  std::string FOut;
};

}  // namespace

std::string WriteComponent(const TComponent& root) {
  return Writer(root, root.ClassName()).Write();
}

std::string WriteComponent(const TComponent& root, std::string_view className) {
  return Writer(root, className).Write();
}

}  // namespace rtl
