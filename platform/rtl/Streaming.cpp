// Text streaming of component trees. Reading parses the whole text into a syntax tree first, so
// that a syntax error creates nothing; applying the tree then records everything it creates and
// destroys it again if any step fails.
#include "platform/rtl/Streaming.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

constexpr int kMaxNesting = 64;

// ---------------------------------------------------------------------------------------------
// Writer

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
  explicit Writer(const TComponent& root) : FRoot(root) {}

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
    Line(indent,
         "object " + (name.empty() ? component.ClassName() : name + ": " + component.ClassName()));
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
  std::string FOut;
};

// ---------------------------------------------------------------------------------------------
// Lexer and parser

struct TextPos {
  int Line = 1, Column = 1;
};

[[noreturn]] void Fail(TextPos pos, const std::string& message) {
  throw EReadError(message + " at line " + std::to_string(pos.Line) + ", column " +
                   std::to_string(pos.Column));
}

enum class Tok { End, Ident, String, Integer, Float, Symbol };

struct Token {
  Tok Kind = Tok::End;
  std::string Text;  // identifier, decoded string, or the symbol
  int64_t Integer = 0;
  double Float = 0;
  TextPos Pos;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : FText(text) {}

  Token Next() {
    SkipBlanks();
    Token token;
    token.Pos = FPos;
    if (FIndex >= FText.size()) {
      return token;
    }
    const char c = FText[FIndex];
    if (IsIdentStart(c)) {
      token.Kind = Tok::Ident;
      while (FIndex < FText.size() && IsIdentChar(FText[FIndex])) {
        token.Text += Advance();
      }
    } else if (c == '"') {
      token.Kind = Tok::String;
      token.Text = ReadString(token.Pos);
    } else if ((c >= '0' && c <= '9') || c == '-') {
      ReadNumber(token);
    } else if (std::string_view("=:(){}<>").find(c) != std::string_view::npos) {
      token.Kind = Tok::Symbol;
      token.Text = std::string(1, Advance());
    } else {
      Fail(FPos, "Invalid character");
    }
    return token;
  }

 private:
  static bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

  char Advance() {
    const char c = FText[FIndex++];
    if (c == '\n') {
      ++FPos.Line;
      FPos.Column = 1;
    } else {
      ++FPos.Column;
    }
    return c;
  }

  void SkipBlanks() {
    while (FIndex < FText.size() && (FText[FIndex] == ' ' || FText[FIndex] == '\t' ||
                                     FText[FIndex] == '\r' || FText[FIndex] == '\n')) {
      Advance();
    }
  }

  int HexDigit(char c) const {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  }

  std::string ReadString(TextPos start) {
    std::string out;
    Advance();  // opening quote
    while (true) {
      if (FIndex >= FText.size() || FText[FIndex] == '\n') {
        Fail(start, "Unterminated string");
      }
      const char c = Advance();
      if (c == '"') {
        return out;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      const TextPos escapePos = FPos;
      if (FIndex >= FText.size()) {
        Fail(start, "Unterminated string");
      }
      const char e = Advance();
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'x': {
          const int hi = FIndex < FText.size() ? HexDigit(FText[FIndex]) : -1;
          const int lo = FIndex + 1 < FText.size() ? HexDigit(FText[FIndex + 1]) : -1;
          if (hi < 0 || lo < 0) {
            Fail(escapePos, "Invalid \\x escape");
          }
          Advance();
          Advance();
          out += static_cast<char>(hi * 16 + lo);
          break;
        }
        default:
          Fail(escapePos, "Invalid escape sequence");
      }
    }
  }

  void ReadNumber(Token& token) {
    const size_t start = FIndex;
    bool isFloat = false;
    if (FText[FIndex] == '-') {
      Advance();
    }
    auto digits = [&] {
      size_t count = 0;
      while (FIndex < FText.size() && FText[FIndex] >= '0' && FText[FIndex] <= '9') {
        Advance();
        ++count;
      }
      return count;
    };
    if (digits() == 0) {
      Fail(token.Pos, "Invalid number");
    }
    if (FIndex < FText.size() && FText[FIndex] == '.') {
      isFloat = true;
      Advance();
      if (digits() == 0) {
        Fail(token.Pos, "Invalid number");
      }
    }
    if (FIndex < FText.size() && (FText[FIndex] == 'e' || FText[FIndex] == 'E')) {
      isFloat = true;
      Advance();
      if (FIndex < FText.size() && (FText[FIndex] == '+' || FText[FIndex] == '-')) {
        Advance();
      }
      if (digits() == 0) {
        Fail(token.Pos, "Invalid number");
      }
    }
    const char* first = FText.data() + start;
    const char* last = FText.data() + FIndex;
    std::from_chars_result result{};
    if (isFloat) {
      token.Kind = Tok::Float;
      result = std::from_chars(first, last, token.Float);
      if (result.ec == std::errc() && !std::isfinite(token.Float)) {
        result.ec = std::errc::result_out_of_range;
      }
    } else {
      token.Kind = Tok::Integer;
      result = std::from_chars(first, last, token.Integer);
    }
    if (result.ec != std::errc() || result.ptr != last) {
      Fail(token.Pos, "Number out of range");
    }
  }

  std::string_view FText;
  size_t FIndex = 0;
  TextPos FPos;
};

struct PropNode;

struct ItemNode {
  TextPos Pos;
  std::vector<PropNode> Props;
};

struct ValueNode {
  enum class VK { String, Integer, Float, Ident, List, Items } Kind = VK::String;
  TextPos Pos;
  std::string Text;
  int64_t Integer = 0;
  double Float = 0;
  std::vector<std::string> List;
  std::vector<ItemNode> Items;
};

struct PropNode {
  TextPos Pos;
  std::string Name;
  bool IsSubObject = false;
  ValueNode Value;
  std::vector<PropNode> Nested;
};

struct ObjectNode {
  TextPos Pos;
  std::string Name;
  std::string ClassName;
  TextPos ClassPos;
  std::vector<PropNode> Props;
  std::vector<ObjectNode> Children;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : FLexer(text) { Advance(); }

  ObjectNode ParseFile() {
    ObjectNode root = ParseObject(0);
    if (FToken.Kind != Tok::End) {
      Fail(FToken.Pos, "Unexpected text after the end of the root object");
    }
    return root;
  }

 private:
  void Advance() { FToken = FLexer.Next(); }

  bool IsKeyword(std::string_view word) const {
    return FToken.Kind == Tok::Ident && SameText(FToken.Text, word);
  }
  bool IsSymbol(char c) const { return FToken.Kind == Tok::Symbol && FToken.Text[0] == c; }

  void Expect(char symbol) {
    if (!IsSymbol(symbol)) {
      Fail(FToken.Pos, std::string("'") + symbol + "' expected");
    }
    Advance();
  }

  std::string ExpectIdent(const char* what) {
    if (FToken.Kind != Tok::Ident) {
      Fail(FToken.Pos, std::string(what) + " expected");
    }
    std::string text = FToken.Text;
    Advance();
    return text;
  }

  void CheckDepth(int depth) const {
    if (depth > kMaxNesting) {
      Fail(FToken.Pos, "Nesting too deep");
    }
  }

  ObjectNode ParseObject(int depth) {
    CheckDepth(depth);
    ObjectNode node;
    node.Pos = FToken.Pos;
    if (!IsKeyword("object")) {
      Fail(FToken.Pos, "'object' expected");
    }
    Advance();
    node.ClassPos = FToken.Pos;
    std::string first = ExpectIdent("Component name or class name");
    if (IsSymbol(':')) {
      Advance();
      node.Name = std::move(first);
      node.ClassPos = FToken.Pos;
      node.ClassName = ExpectIdent("Class name");
    } else {
      node.ClassName = std::move(first);
    }
    while (!IsKeyword("end")) {
      if (FToken.Kind == Tok::End) {
        Fail(node.Pos, "'end' expected for object " + node.ClassName);
      }
      if (IsKeyword("object")) {
        node.Children.push_back(ParseObject(depth + 1));
      } else {
        node.Props.push_back(ParseProperty(depth + 1));
      }
    }
    Advance();
    return node;
  }

  PropNode ParseProperty(int depth) {
    CheckDepth(depth);
    PropNode prop;
    prop.Pos = FToken.Pos;
    prop.Name = ExpectIdent("Property name");
    if (IsSymbol('{')) {
      Advance();
      prop.IsSubObject = true;
      while (!IsSymbol('}')) {
        if (FToken.Kind == Tok::End) {
          Fail(prop.Pos, "'}' expected");
        }
        prop.Nested.push_back(ParseProperty(depth + 1));
      }
      Advance();
      return prop;
    }
    Expect('=');
    prop.Value = ParseValue(depth + 1);
    return prop;
  }

  ValueNode ParseValue(int depth) {
    ValueNode value;
    value.Pos = FToken.Pos;
    switch (FToken.Kind) {
      case Tok::String:
        value.Kind = ValueNode::VK::String;
        value.Text = FToken.Text;
        break;
      case Tok::Integer:
        value.Kind = ValueNode::VK::Integer;
        value.Integer = FToken.Integer;
        break;
      case Tok::Float:
        value.Kind = ValueNode::VK::Float;
        value.Float = FToken.Float;
        break;
      case Tok::Ident:
        value.Kind = ValueNode::VK::Ident;
        value.Text = FToken.Text;
        break;
      case Tok::Symbol:
        if (IsSymbol('(')) {
          return ParseList();
        }
        if (IsSymbol('<')) {
          return ParseItems(depth);
        }
        [[fallthrough]];
      case Tok::End:
        Fail(FToken.Pos, "Property value expected");
    }
    Advance();
    return value;
  }

  ValueNode ParseList() {
    ValueNode value;
    value.Kind = ValueNode::VK::List;
    value.Pos = FToken.Pos;
    Advance();
    while (!IsSymbol(')')) {
      if (FToken.Kind != Tok::String) {
        Fail(FToken.Pos, "String or ')' expected");
      }
      value.List.push_back(FToken.Text);
      Advance();
    }
    Advance();
    return value;
  }

  ValueNode ParseItems(int depth) {
    ValueNode value;
    value.Kind = ValueNode::VK::Items;
    value.Pos = FToken.Pos;
    Advance();
    while (!IsSymbol('>')) {
      CheckDepth(depth + 1);
      if (!IsKeyword("item")) {
        Fail(FToken.Pos, "'item' or '>' expected");
      }
      ItemNode item;
      item.Pos = FToken.Pos;
      Advance();
      while (!IsKeyword("end")) {
        if (FToken.Kind == Tok::End) {
          Fail(item.Pos, "'end' expected for item");
        }
        item.Props.push_back(ParseProperty(depth + 2));
      }
      Advance();
      value.Items.push_back(std::move(item));
    }
    Advance();
    return value;
  }

  Lexer FLexer;
  Token FToken;
};

// ---------------------------------------------------------------------------------------------
// Applying a parsed tree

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

std::string WriteComponent(const TComponent& root) {
  return Writer(root).Write();
}

std::unique_ptr<TComponent> ReadComponent(std::string_view text) {
  const ObjectNode node = Parser(text).ParseFile();
  const TClassInfo& info = RootClass(node);
  std::unique_ptr<TComponent> root(info.NewComponent(nullptr));
  Reader(*root).Apply(node);
  return root;
}

void ReadComponentInto(std::string_view text, TComponent& root) {
  const ObjectNode node = Parser(text).ParseFile();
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

}  // namespace rtl
