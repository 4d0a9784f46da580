// Readers of the package's image formats, written for the tests apart from the encoder so that the
// tests do not check the encoder against itself: a GIF reader with its own LZW decoder, bitmap and
// icon group readers, a PNG reader with its own CRC and an inflater for stored and fixed-code
// deflate blocks. They report what a file holds; the tests judge it. A file that cannot be read
// to its end (truncated, a bad block, a checksum that does not match) raises TFormatError.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/encoder/Art.h"

namespace pkg::tests {

using images::TRgb;
using images::TRgba;
using TByteSpan = std::span<const uint8_t>;

class TFormatError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TGifFile {
  std::string Signature;
  int Width = 0;
  int Height = 0;
  int GlobalTableEntries = 0;  // 0 when there is no global table
  std::vector<TRgb> GlobalTable;
  int Frames = 0;
  bool AnyInterlaced = false;
  bool AnyLocalTable = false;
  int ControlExtensions = 0;
  bool HasTransparency = false;
  int TransparentIndex = -1;
  int MinCodeSize = 0;
  std::vector<uint8_t> Pixels;  // of the first frame, rows from the top
  size_t BytesAfterTrailer = 0;
};
TGifFile ReadGif(TByteSpan data);

// The indices an LZW code stream of GIF stands for (`data` already joined from its sub-blocks).
std::vector<uint8_t> DecodeLzw(TByteSpan data, int minCodeSize);

struct TBitmapFile {
  uint32_t HeaderSize = 0;
  int32_t Width = 0;
  int32_t Height = 0;  // as stored: twice the picture's height in an icon image
  int Planes = 0;
  int BitCount = 0;
  uint32_t Compression = 0;
  uint32_t ColoursUsed = 0;
  std::vector<TRgb> ColourTable;  // 8-bit bitmaps
  size_t Size = 0;                // bytes the header, table and rows take
  // Rows from the top: palette indices (8-bit) or colours (32-bit, with the icon's mask).
  std::vector<uint8_t> Indices;
  std::vector<TRgba> Colours;
  std::vector<bool> Masked;  // icon images: the mask bit of each pixel
};
// `iconImage`: a 32-bit image whose stored height counts its mask rows too.
TBitmapFile ReadBitmap(TByteSpan data, bool iconImage);

struct TPngFile {
  uint32_t Width = 0;
  uint32_t Height = 0;
  int BitDepth = 0;
  int ColourType = 0;
  int Compression = 0;
  int Filter = 0;
  int Interlace = 0;
  std::vector<std::string> Chunks;  // types in file order
  std::vector<TRgba> Pixels;        // rows from the top (8-bit RGBA only)
};
TPngFile ReadPng(TByteSpan data);

// A zlib stream's content; checks its header and its Adler-32.
std::vector<uint8_t> Inflate(TByteSpan data);

struct TIconEntry {
  int Width = 0;  // 256 where the entry says 0
  int Height = 0;
  int ColourCount = 0;
  int Reserved = 0;
  int Planes = 0;
  int BitCount = 0;
  uint32_t Size = 0;
  uint32_t Offset = 0;
  std::optional<TBitmapFile> Bitmap;
  std::optional<TPngFile> Png;
};

struct TIconFile {
  int Reserved = 0;
  int Type = 0;
  std::vector<TIconEntry> Entries;
};
TIconFile ReadIcon(TByteSpan data);

}  // namespace pkg::tests
