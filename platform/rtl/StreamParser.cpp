// The parser of the streaming format: objects with their properties and children, nested
// sub-objects, string lists and collection items, into the syntax tree; nesting is bounded.
#include "platform/rtl/StreamingInternal.h"
#include "platform/rtl/Strings.h"

namespace rtl::streaming {
namespace {

constexpr int kMaxNesting = 64;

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

}  // namespace

ObjectNode ParseText(std::string_view text) {
  return Parser(text).ParseFile();
}

}  // namespace rtl::streaming
