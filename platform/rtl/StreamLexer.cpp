// The lexer of the streaming format: identifiers, double-quoted strings with their escapes,
// integers, floats and the symbols = : ( ) { } < >, each with the position it starts at.
#include <charconv>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StreamingInternal.h"

namespace rtl::streaming {
namespace {

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

void Fail(TextPos pos, const std::string& message) {
  throw EReadError(message + " at line " + std::to_string(pos.Line) + ", column " +
                   std::to_string(pos.Column));
}

Token Lexer::Next() {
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

char Lexer::Advance() {
  const char c = FText[FIndex++];
  if (c == '\n') {
    ++FPos.Line;
    FPos.Column = 1;
  } else {
    ++FPos.Column;
  }
  return c;
}

void Lexer::SkipBlanks() {
  while (FIndex < FText.size() && (FText[FIndex] == ' ' || FText[FIndex] == '\t' ||
                                   FText[FIndex] == '\r' || FText[FIndex] == '\n')) {
    Advance();
  }
}

std::string Lexer::ReadString(TextPos start) {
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

void Lexer::ReadNumber(Token& token) {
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

}  // namespace rtl::streaming
