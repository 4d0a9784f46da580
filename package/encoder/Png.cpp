// The PNG writer.
#include "package/encoder/Png.h"

#include <array>

#include "package/encoder/Deflate.h"

namespace pkg::images {
namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

void AppendChunk(TBytes& out, std::string_view type, const TBytes& data) {
  AppendU32BE(out, static_cast<uint32_t>(data.size()));
  const size_t typeStart = out.size();
  AppendText(out, type);
  out.insert(out.end(), data.begin(), data.end());
  AppendU32BE(out, Crc32(std::span<const uint8_t>(out).subspan(typeStart)));
}

// Every row behind a filter byte of 0 (none); the compressor finds the repetitions itself.
TBytes FilteredRows(const TRgbaPicture& picture) {
  TBytes rows;
  rows.reserve(static_cast<size_t>(picture.Height) * (1 + static_cast<size_t>(picture.Width) * 4));
  for (int y = 0; y < picture.Height; ++y) {
    AppendU8(rows, 0);
    for (int x = 0; x < picture.Width; ++x) {
      const TRgba& pixel = picture.At(x, y);
      for (const uint8_t channel : {pixel.R, pixel.G, pixel.B, pixel.A}) {
        AppendU8(rows, channel);
      }
    }
  }
  return rows;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> data) {
  uint32_t c = 0xFFFFFFFFu;
  for (const uint8_t byte : data) {
    c = kCrcTable[(c ^ byte) & 0xFFu] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

TBytes EncodePng(const TRgbaPicture& picture) {
  TBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TBytes header;
  AppendU32BE(header, static_cast<uint32_t>(picture.Width));
  AppendU32BE(header, static_cast<uint32_t>(picture.Height));
  for (const unsigned byte :
       {8u, 6u, 0u, 0u, 0u}) {  // 8 bits, RGBA, deflate, filter set 0, not interlaced
    AppendU8(header, byte);
  }
  AppendChunk(out, "IHDR", header);
  AppendChunk(out, "IDAT", ZlibCompress(FilteredRows(picture)));
  AppendChunk(out, "IEND", {});
  return out;
}

}  // namespace pkg::images
