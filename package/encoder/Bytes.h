// Little helpers that append integers to a byte buffer in the byte order a file format asks for,
// and bit fields packed from the least significant bit as GIF and deflate pack them. Every encoder
// of the package's pictures writes through them, so that the output is the same bytes on every
// machine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pkg::images {

using TBytes = std::vector<uint8_t>;

inline void AppendU8(TBytes& out, unsigned value) {
  out.push_back(static_cast<uint8_t>(value & 0xFFu));
}

inline void AppendU16LE(TBytes& out, unsigned value) {
  AppendU8(out, value);
  AppendU8(out, value >> 8);
}

inline void AppendU32LE(TBytes& out, uint32_t value) {
  AppendU16LE(out, value & 0xFFFFu);
  AppendU16LE(out, value >> 16);
}

inline void AppendU32BE(TBytes& out, uint32_t value) {
  AppendU8(out, value >> 24);
  AppendU8(out, value >> 16);
  AppendU8(out, value >> 8);
  AppendU8(out, value);
}

inline void AppendText(TBytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Packs fields of up to 32 bits into bytes, each field's least significant bit first.
class TBitWriter {
 public:
  explicit TBitWriter(TBytes& out) : FOut(out) {}
  void Write(uint32_t value, int count) {
    FBits |= static_cast<uint64_t>(value) << FCount;
    FCount += count;
    while (FCount >= 8) {
      AppendU8(FOut, static_cast<unsigned>(FBits));
      FBits >>= 8;
      FCount -= 8;
    }
  }
  // Writes the bits still held, the last byte filled up with zeros.
  void Flush() {
    if (FCount > 0) {
      AppendU8(FOut, static_cast<unsigned>(FBits));
    }
    FBits = 0;
    FCount = 0;
  }

 private:
  TBytes& FOut;
  uint64_t FBits = 0;
  int FCount = 0;
};

}  // namespace pkg::images
