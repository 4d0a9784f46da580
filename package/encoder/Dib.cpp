// The bitmap writers.
#include "package/encoder/Dib.h"

namespace pkg::images {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr int kColourTableEntries = 256;

// Rows of a bitmap start on four-byte boundaries.
uint32_t RowStride(int width, int bitsPerPixel) {
  return (static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel) + 31) / 32 * 4;
}

void AppendInfoHeader(TBytes& out, int width, int height, int bitsPerPixel, uint32_t imageSize,
                      uint32_t coloursUsed) {
  AppendU32LE(out, kInfoHeaderSize);
  AppendU32LE(out, static_cast<uint32_t>(width));
  AppendU32LE(out, static_cast<uint32_t>(height));  // positive: rows from the bottom
  AppendU16LE(out, 1);                              // planes
  AppendU16LE(out, static_cast<unsigned>(bitsPerPixel));
  AppendU32LE(out, 0);  // uncompressed
  AppendU32LE(out, imageSize);
  AppendU32LE(out, 0);  // no preferred resolution
  AppendU32LE(out, 0);
  AppendU32LE(out, coloursUsed);
  AppendU32LE(out, 0);  // all colours matter
}

}  // namespace

TBytes EncodePaletteBitmap(const TIndexedPicture& picture) {
  if (picture.Palette.size() > kColourTableEntries) {
    throw TArtError("a palette bitmap has at most 256 colours");
  }
  const uint32_t stride = RowStride(picture.Width, 8);
  TBytes out;
  AppendInfoHeader(out, picture.Width, picture.Height, 8,
                   stride * static_cast<uint32_t>(picture.Height), kColourTableEntries);
  for (int i = 0; i < kColourTableEntries; ++i) {
    const TRgb colour = i < static_cast<int>(picture.Palette.size()) ? picture.Palette[i] : TRgb{};
    AppendU8(out, colour.B);
    AppendU8(out, colour.G);
    AppendU8(out, colour.R);
    AppendU8(out, 0);
  }
  for (int y = picture.Height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < picture.Width; ++x) {
      AppendU8(out, picture.At(x, y));
    }
    out.resize(rowStart + stride, 0);
  }
  return out;
}

TBytes EncodeIconBitmap(const TRgbaPicture& picture) {
  const uint32_t colourStride = RowStride(picture.Width, 32);
  const uint32_t maskStride = RowStride(picture.Width, 1);
  const auto height = static_cast<uint32_t>(picture.Height);
  TBytes out;
  AppendInfoHeader(out, picture.Width, picture.Height * 2, 32, (colourStride + maskStride) * height,
                   0);
  for (int y = picture.Height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.Width; ++x) {
      const TRgba& pixel = picture.At(x, y);
      AppendU8(out, pixel.B);
      AppendU8(out, pixel.G);
      AppendU8(out, pixel.R);
      AppendU8(out, pixel.A);
    }
  }
  for (int y = picture.Height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    out.resize(rowStart + maskStride, 0);
    for (int x = 0; x < picture.Width; ++x) {
      if (picture.At(x, y).A == 0) {
        out[rowStart + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
      }
    }
  }
  return out;
}

}  // namespace pkg::images
