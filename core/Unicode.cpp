// UTF-8 by its definition in RFC 3629, and case folding by binary search in the generated table.
#include "core/Unicode.h"

#include <algorithm>
#include <cstdint>

#include "core/CaseFoldingTable.h"

namespace core {
namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts and the bits it carries; 0 for a byte that starts
// none (a continuation byte, or a lead byte of a form longer than four bytes or above U+10FFFF).
size_t SequenceLength(unsigned char lead, char32_t& bits) {
  if (lead < 0x80) {
    bits = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    bits = lead & 0x1Fu;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    bits = lead & 0x0Fu;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    bits = lead & 0x07u;
    return 4;
  }
  return 0;
}

// The smallest code point each length may encode, so that longer forms are refused as overlong.
constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

std::optional<char32_t> DecodeCodePoint(std::string_view text, size_t& pos) {
  if (pos >= text.size()) {
    return std::nullopt;
  }
  char32_t code = 0;
  const size_t length = SequenceLength(static_cast<unsigned char>(text[pos]), code);
  if (length == 0 || text.size() - pos < length) {
    return std::nullopt;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(byte)) {
      return std::nullopt;
    }
    code = (code << 6) | (byte & 0x3Fu);
  }
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  char bytes[4];
  const size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  static constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t i = length - 1; i > 0; --i) {
    bytes[i] = static_cast<char>(0x80 | (code & 0x3F));
    code >>= 6;
  }
  bytes[0] = static_cast<char>(kLeadMarks[length] | code);
  out.append(bytes, length);
}

std::optional<size_t> CountCodePoints(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    if (!DecodeCodePoint(text, pos)) {
      return std::nullopt;
    }
  }
  return count;
}

char32_t FoldCodePoint(char32_t code) {
  if (code < 0x80) {
    return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
  }
  const auto end = kCaseFolding + kCaseFoldingCount;
  const auto found =
      std::lower_bound(kCaseFolding, end, code,
                       [](const TCaseFolding& entry, char32_t c) { return entry.From < c; });
  return found != end && found->From == code ? found->To : code;
}

std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      folded += static_cast<char>(FoldCodePoint(static_cast<unsigned char>(text[pos++])));
    } else if (const std::optional<char32_t> code = DecodeCodePoint(text, pos)) {
      AppendUtf8(folded, FoldCodePoint(*code));
    } else {
      folded += text[pos++];
    }
  }
  return folded;
}

}  // namespace core
