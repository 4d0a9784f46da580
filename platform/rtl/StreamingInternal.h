// What the stages of text streaming share (lexer, parser, reader); included by the streaming
// sources only, Streaming.h being the contract. The parser builds the syntax tree of the whole
// text before the reader creates anything, so that a syntax error creates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl::streaming {

struct TextPos {
  int Line = 1, Column = 1;
};

// Raises EReadError with the message and its position.
[[noreturn]] void Fail(TextPos pos, const std::string& message);

enum class Tok { End, Ident, String, Integer, Float, Symbol };

struct Token {
  Tok Kind = Tok::End;
  std::string Text;  // identifier, decoded string, or the symbol
  int64_t Integer = 0;
  double Float = 0;
  TextPos Pos;
};

// Splits the text into tokens; raises EReadError for an invalid character, string or number.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : FText(text) {}

  // The next token; one of kind End once the text is used up.
  Token Next();

 private:
  char Advance();
  void SkipBlanks();
  std::string ReadString(TextPos start);
  void ReadNumber(Token& token);

  std::string_view FText;
  size_t FIndex = 0;
  TextPos FPos;
};

// The syntax tree.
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

// The root object of a whole text; raises EReadError for a syntax error or nesting deeper than
// the format allows.
ObjectNode ParseText(std::string_view text);

}  // namespace rtl::streaming
