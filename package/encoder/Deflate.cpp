// Deflate with the fixed Huffman codes, and the zlib wrapper around it.
#include "package/encoder/Deflate.h"

#include <array>

namespace pkg::images {
namespace {

constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 64;  // candidates tried per position: enough for repetitive pictures
constexpr unsigned kEndOfBlock = 256;

// Base values and extra bits of the length codes 257..285 and the distance codes 0..29.
constexpr std::array<unsigned, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<unsigned, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Huffman codes go into the stream from their most significant bit.
void WriteCode(TBitWriter& writer, unsigned code, int length) {
  unsigned reversed = 0;
  for (int i = 0; i < length; ++i) {
    reversed = (reversed << 1) | ((code >> i) & 1u);
  }
  writer.Write(reversed, length);
}

// The fixed literal/length code of `symbol` (0..287).
void WriteLiteralOrLength(TBitWriter& writer, unsigned symbol) {
  if (symbol < 144) {
    WriteCode(writer, 0x30 + symbol, 8);
  } else if (symbol < 256) {
    WriteCode(writer, 0x190 + (symbol - 144), 9);
  } else if (symbol < 280) {
    WriteCode(writer, symbol - 256, 7);
  } else {
    WriteCode(writer, 0xC0 + (symbol - 280), 8);
  }
}

// The index of the last base that is at most `value`.
template <size_t N>
size_t BaseIndex(const std::array<unsigned, N>& bases, unsigned value) {
  size_t index = 0;
  while (index + 1 < N && bases[index + 1] <= value) {
    ++index;
  }
  return index;
}

void WriteMatch(TBitWriter& writer, unsigned length, unsigned distance) {
  const size_t lengthCode = BaseIndex(kLengthBase, length);
  WriteLiteralOrLength(writer, 257 + static_cast<unsigned>(lengthCode));
  writer.Write(length - kLengthBase[lengthCode], kLengthExtra[lengthCode]);
  const size_t distanceCode = BaseIndex(kDistanceBase, distance);
  WriteCode(writer, static_cast<unsigned>(distanceCode), 5);
  writer.Write(distance - kDistanceBase[distanceCode], kDistanceExtra[distanceCode]);
}

// Earlier positions of each three-byte string, newest first, for the match search.
class MatchFinder {
 public:
  explicit MatchFinder(std::span<const uint8_t> data)
      : FData(data), FHead(1u << kHashBits, kNone), FPrevious(data.size(), kNone) {}

  struct Match {
    size_t Length = 0;
    size_t Distance = 0;
  };

  // The longest earlier match at `pos` within the window (the nearest of equal ones).
  Match Longest(size_t pos) const {
    Match best;
    if (pos + kMinMatch > FData.size()) {
      return best;
    }
    const size_t limit = std::min(kMaxMatch, FData.size() - pos);
    size_t candidate = FHead[Hash(pos)];
    for (int tries = 0; candidate != kNone && pos - candidate <= kWindow && tries < kMaxChain;
         ++tries) {
      size_t length = 0;
      while (length < limit && FData[candidate + length] == FData[pos + length]) {
        ++length;
      }
      if (length > best.Length) {
        best = {length, pos - candidate};
        if (length == limit) {
          break;
        }
      }
      candidate = FPrevious[candidate];
    }
    return best.Length >= kMinMatch ? best : Match{};
  }

  void Insert(size_t pos) {
    if (pos + kMinMatch > FData.size()) {
      return;
    }
    const size_t hash = Hash(pos);
    FPrevious[pos] = FHead[hash];
    FHead[hash] = pos;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  size_t Hash(size_t pos) const {
    const uint32_t key = (static_cast<uint32_t>(FData[pos]) << 16) |
                         (static_cast<uint32_t>(FData[pos + 1]) << 8) | FData[pos + 2];
    return (key * 2654435761u) >> (32 - kHashBits);
  }

  std::span<const uint8_t> FData;
  std::vector<size_t> FHead;
  std::vector<size_t> FPrevious;
};

}  // namespace

TBytes Deflate(std::span<const uint8_t> data) {
  TBytes out;
  TBitWriter writer(out);
  writer.Write(1, 1);  // final block
  writer.Write(1, 2);  // fixed Huffman codes
  MatchFinder finder(data);
  size_t pos = 0;
  while (pos < data.size()) {
    const MatchFinder::Match match = finder.Longest(pos);
    if (match.Length == 0) {
      WriteLiteralOrLength(writer, data[pos]);
      finder.Insert(pos++);
      continue;
    }
    WriteMatch(writer, static_cast<unsigned>(match.Length), static_cast<unsigned>(match.Distance));
    for (const size_t end = pos + match.Length; pos < end; ++pos) {
      finder.Insert(pos);
    }
  }
  WriteLiteralOrLength(writer, kEndOfBlock);
  writer.Flush();
  return out;
}

uint32_t Adler32(std::span<const uint8_t> data) {
  constexpr uint32_t kModulus = 65521;
  uint32_t a = 1;
  uint32_t b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

TBytes ZlibCompress(std::span<const uint8_t> data) {
  // Deflate with a 32 KiB window, no dictionary; the check bits make 0x7801 a multiple of 31.
  TBytes out = {0x78, 0x01};
  const TBytes deflated = Deflate(data);
  out.insert(out.end(), deflated.begin(), deflated.end());
  AppendU32BE(out, Adler32(data));
  return out;
}

}  // namespace pkg::images
