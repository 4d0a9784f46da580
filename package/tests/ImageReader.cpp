// The tests' image readers.
#include "package/tests/ImageReader.h"

#include <algorithm>
#include <array>

namespace pkg::tests {
namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads integers of either byte order; running out of data is a format error.
class ByteReader {
 public:
  explicit ByteReader(TByteSpan data) : FData(data) {}

  size_t Position() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }
  TByteSpan Bytes(size_t count) {
    if (count > Remaining()) {
      throw TFormatError("the data ends at byte " + std::to_string(FData.size()) + ", " +
                         std::to_string(count) + " more bytes expected at byte " +
                         std::to_string(FPos));
    }
    const TByteSpan bytes = FData.subspan(FPos, count);
    FPos += count;
    return bytes;
  }
  unsigned U8() { return Bytes(1)[0]; }
  unsigned U16LE() {
    const TByteSpan b = Bytes(2);
    return b[0] | (b[1] << 8u);
  }
  uint32_t U32LE() {
    const uint32_t low = U16LE();
    return low | (static_cast<uint32_t>(U16LE()) << 16);
  }
  uint32_t U32BE() {
    const TByteSpan b = Bytes(4);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
  }

 private:
  TByteSpan FData;
  size_t FPos = 0;
};

// Bits from the least significant end of each byte, as GIF and deflate pack them.
class BitReader {
 public:
  explicit BitReader(TByteSpan data) : FData(data) {}
  unsigned Bit() {
    if (FPos / 8 >= FData.size()) {
      throw TFormatError("the compressed data ends in the middle of a code");
    }
    const unsigned bit = (FData[FPos / 8] >> (FPos % 8)) & 1u;
    ++FPos;
    return bit;
  }
  // `count` bits, the first read being the least significant.
  unsigned Bits(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
      value |= Bit() << i;
    }
    return value;
  }
  void AlignToByte() { FPos = (FPos + 7) / 8 * 8; }
  void SkipBytes(size_t count) { FPos += 8 * count; }
  size_t BytePosition() const { return (FPos + 7) / 8; }

 private:
  TByteSpan FData;
  size_t FPos = 0;
};

std::vector<TRgb> ReadRgbTable(ByteReader& reader, int entries) {
  std::vector<TRgb> table;
  for (int i = 0; i < entries; ++i) {
    const TByteSpan rgb = reader.Bytes(3);
    table.push_back({rgb[0], rgb[1], rgb[2]});
  }
  return table;
}

std::vector<uint8_t> ReadSubBlocks(ByteReader& reader) {
  std::vector<uint8_t> data;
  while (const unsigned length = reader.U8()) {
    const TByteSpan block = reader.Bytes(length);
    data.insert(data.end(), block.begin(), block.end());
  }
  return data;
}

void ReadGifExtension(ByteReader& reader, TGifFile& gif) {
  const unsigned label = reader.U8();
  if (label != 0xF9) {
    ReadSubBlocks(reader);
    return;
  }
  if (reader.U8() != 4) {
    throw TFormatError("a graphic control extension holds 4 bytes");
  }
  const unsigned flags = reader.U8();
  reader.U16LE();  // delay
  const unsigned transparent = reader.U8();
  if (reader.U8() != 0) {
    throw TFormatError("the graphic control extension lacks its terminator");
  }
  ++gif.ControlExtensions;
  if ((flags & 1u) != 0) {
    gif.HasTransparency = true;
    gif.TransparentIndex = static_cast<int>(transparent);
  }
}

void ReadGifImage(ByteReader& reader, TGifFile& gif) {
  reader.U16LE();  // left
  reader.U16LE();  // top
  const unsigned width = reader.U16LE();
  const unsigned height = reader.U16LE();
  const unsigned flags = reader.U8();
  if ((flags & 0x80u) != 0) {
    gif.AnyLocalTable = true;
    ReadRgbTable(reader, 2 << (flags & 7u));
  }
  gif.AnyInterlaced = gif.AnyInterlaced || (flags & 0x40u) != 0;
  const int minCodeSize = static_cast<int>(reader.U8());
  const std::vector<uint8_t> codes = ReadSubBlocks(reader);
  if (gif.Frames++ > 0) {
    return;
  }
  gif.MinCodeSize = minCodeSize;
  gif.Pixels = DecodeLzw(codes, minCodeSize);
  if (gif.Pixels.size() != static_cast<size_t>(width) * height) {
    throw TFormatError("the frame decodes to " + std::to_string(gif.Pixels.size()) +
                       " pixels, not " + std::to_string(width * height));
  }
}

uint32_t BitwiseCrc32(TByteSpan data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
    }
  }
  return ~crc;
}

uint32_t SimpleAdler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// --- Deflate. The format's tables are written out here again rather than taken from the
// encoder, so that a wrong entry in the encoder's copy shows as a failure.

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
constexpr size_t kWindow = 32768;

// One symbol of the fixed literal/length code: 7, 8 or 9 bits, most significant first.
unsigned FixedLiteralOrLength(BitReader& bits) {
  unsigned code = 0;
  for (int length = 1; length <= 9; ++length) {
    code = (code << 1) | bits.Bit();
    if (length == 7 && code <= 0x17) {
      return 256 + code;
    }
    if (length == 8 && code >= 0x30 && code <= 0xBF) {
      return code - 0x30;
    }
    if (length == 8 && code >= 0xC0 && code <= 0xC7) {
      return 280 + (code - 0xC0);
    }
    if (length == 9 && code >= 0x190) {
      return 144 + (code - 0x190);
    }
  }
  throw TFormatError("not a code of the fixed literal/length table");
}

void CopyMatch(BitReader& bits, unsigned symbol, std::vector<uint8_t>& out) {
  if (symbol > 285) {
    throw TFormatError("length symbol " + std::to_string(symbol) + " does not exist");
  }
  const size_t lengthIndex = symbol - 257;
  const size_t length = kLengthBase[lengthIndex] + bits.Bits(kLengthExtra[lengthIndex]);
  unsigned distanceCode = 0;
  for (int i = 0; i < 5; ++i) {
    distanceCode = (distanceCode << 1) | bits.Bit();
  }
  if (distanceCode >= kDistanceBase.size()) {
    throw TFormatError("distance code " + std::to_string(distanceCode) + " does not exist");
  }
  const size_t distance = kDistanceBase[distanceCode] + bits.Bits(kDistanceExtra[distanceCode]);
  if (distance > out.size() || distance > kWindow) {
    throw TFormatError("a match reaches back " + std::to_string(distance) +
                       " bytes, before the data or the window");
  }
  for (size_t i = 0; i < length; ++i) {
    out.push_back(out[out.size() - distance]);
  }
}

void InflateStored(BitReader& bits, TByteSpan data, std::vector<uint8_t>& out) {
  bits.AlignToByte();
  ByteReader reader(data.subspan(bits.BytePosition()));
  const unsigned length = reader.U16LE();
  if ((length ^ reader.U16LE()) != 0xFFFFu) {
    throw TFormatError("a stored block's length and its complement disagree");
  }
  const TByteSpan block = reader.Bytes(length);
  out.insert(out.end(), block.begin(), block.end());
  bits.SkipBytes(4 + length);
}

void InflateFixed(BitReader& bits, std::vector<uint8_t>& out) {
  while (true) {
    const unsigned symbol = FixedLiteralOrLength(bits);
    if (symbol < 256) {
      out.push_back(static_cast<uint8_t>(symbol));
    } else if (symbol == 256) {
      return;
    } else {
      CopyMatch(bits, symbol, out);
    }
  }
}

// --- PNG

uint8_t Paeth(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left);
  const int toUp = std::abs(estimate - up);
  const int toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) {
    return static_cast<uint8_t>(left);
  }
  return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes the filter of each row in place; `stride` counts the bytes of a row without its filter.
void Unfilter(std::vector<uint8_t>& rows, size_t height, size_t stride) {
  constexpr size_t kPixelBytes = 4;
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = rows.data() + y * (stride + 1);
    const uint8_t* previous = y > 0 ? row - (stride + 1) : nullptr;
    const unsigned filter = row[0];
    for (size_t i = 1; i <= stride; ++i) {
      const int left = i > kPixelBytes ? row[i - kPixelBytes] : 0;
      const int up = previous != nullptr ? previous[i] : 0;
      const int upLeft = previous != nullptr && i > kPixelBytes ? previous[i - kPixelBytes] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          add = 0;
          break;
        case 1:
          add = left;
          break;
        case 2:
          add = up;
          break;
        case 3:
          add = (left + up) / 2;
          break;
        case 4:
          add = Paeth(left, up, upLeft);
          break;
        default:
          throw TFormatError("row " + std::to_string(y) + " has filter " + std::to_string(filter) +
                             ", which does not exist");
      }
      row[i] = static_cast<uint8_t>(row[i] + add);
    }
  }
}

void DecodeRgbaPixels(const std::vector<uint8_t>& idat, TPngFile& png) {
  std::vector<uint8_t> rows = Inflate(idat);
  const size_t stride = static_cast<size_t>(png.Width) * 4;
  if (rows.size() != png.Height * (stride + 1)) {
    throw TFormatError("the image data holds " + std::to_string(rows.size()) + " bytes, not " +
                       std::to_string(png.Height * (stride + 1)));
  }
  Unfilter(rows, png.Height, stride);
  for (size_t y = 0; y < png.Height; ++y) {
    for (size_t x = 0; x < png.Width; ++x) {
      const uint8_t* p = rows.data() + y * (stride + 1) + 1 + x * 4;
      png.Pixels.push_back({p[0], p[1], p[2], p[3]});
    }
  }
}

}  // namespace

std::vector<uint8_t> DecodeLzw(TByteSpan data, int minCodeSize) {
  if (minCodeSize < 2 || minCodeSize > 8) {
    throw TFormatError("the LZW minimum code size " + std::to_string(minCodeSize) +
                       " is outside 2 to 8");
  }
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  std::vector<std::vector<uint8_t>> table;
  const auto reset = [&] {
    table.clear();
    for (unsigned i = 0; i < clear + 2; ++i) {
      table.push_back({static_cast<uint8_t>(i)});
    }
  };
  reset();
  BitReader bits(data);
  int width = minCodeSize + 1;
  bool hasPrevious = false;  // false right after a clear code
  unsigned previous = 0;
  std::vector<uint8_t> out;
  while (true) {
    const unsigned code = bits.Bits(width);
    if (code == clear) {
      reset();
      width = minCodeSize + 1;
      hasPrevious = false;
      continue;
    }
    if (code == end) {
      return out;
    }
    std::vector<uint8_t> entry;
    if (code < table.size() && (hasPrevious || code < clear)) {
      entry = table[code];
    } else if (hasPrevious && code == table.size()) {
      entry = table[previous];
      entry.push_back(table[previous][0]);
    } else {
      throw TFormatError("LZW code " + std::to_string(code) + " is not in the table");
    }
    if (hasPrevious && table.size() < 4096) {
      std::vector<uint8_t> added = table[previous];
      added.push_back(entry[0]);
      table.push_back(std::move(added));
      if (table.size() == (1u << width) && width < 12) {
        ++width;
      }
    }
    out.insert(out.end(), entry.begin(), entry.end());
    previous = code;
    hasPrevious = true;
  }
}

TGifFile ReadGif(TByteSpan data) {
  ByteReader reader(data);
  TGifFile gif;
  const TByteSpan signature = reader.Bytes(6);
  gif.Signature.assign(signature.begin(), signature.end());
  gif.Width = static_cast<int>(reader.U16LE());
  gif.Height = static_cast<int>(reader.U16LE());
  const unsigned flags = reader.U8();
  reader.U8();  // background
  reader.U8();  // aspect
  if ((flags & 0x80u) != 0) {
    gif.GlobalTableEntries = 2 << (flags & 7u);
    gif.GlobalTable = ReadRgbTable(reader, gif.GlobalTableEntries);
  }
  while (true) {
    const unsigned block = reader.U8();
    if (block == 0x3B) {
      gif.BytesAfterTrailer = reader.Remaining();
      return gif;
    }
    if (block == 0x21) {
      ReadGifExtension(reader, gif);
    } else if (block == 0x2C) {
      ReadGifImage(reader, gif);
    } else {
      throw TFormatError("unknown GIF block " + std::to_string(block) + " at byte " +
                         std::to_string(reader.Position() - 1));
    }
  }
}

TBitmapFile ReadBitmap(TByteSpan data, bool iconImage) {
  ByteReader reader(data);
  TBitmapFile bitmap;
  bitmap.HeaderSize = reader.U32LE();
  if (bitmap.HeaderSize != 40) {
    throw TFormatError("the bitmap header has " + std::to_string(bitmap.HeaderSize) +
                       " bytes; only the 40-byte header is read");
  }
  bitmap.Width = static_cast<int32_t>(reader.U32LE());
  bitmap.Height = static_cast<int32_t>(reader.U32LE());
  bitmap.Planes = static_cast<int>(reader.U16LE());
  bitmap.BitCount = static_cast<int>(reader.U16LE());
  bitmap.Compression = reader.U32LE();
  reader.Bytes(12);  // image size, resolution
  bitmap.ColoursUsed = reader.U32LE();
  reader.U32LE();  // important colours
  if (bitmap.Compression != 0 || (bitmap.BitCount != 8 && bitmap.BitCount != 32) ||
      bitmap.Width <= 0 || bitmap.Height <= 0) {
    throw TFormatError("only uncompressed bottom-up bitmaps of 8 or 32 bits are read");
  }
  if (bitmap.BitCount == 8) {
    const uint32_t entries = bitmap.ColoursUsed != 0 ? bitmap.ColoursUsed : 256;
    for (uint32_t i = 0; i < entries; ++i) {
      const TByteSpan quad = reader.Bytes(4);
      bitmap.ColourTable.push_back({quad[2], quad[1], quad[0]});
    }
  }
  const auto width = static_cast<size_t>(bitmap.Width);
  const auto height = static_cast<size_t>(iconImage ? bitmap.Height / 2 : bitmap.Height);
  const size_t stride = (width * static_cast<size_t>(bitmap.BitCount) + 31) / 32 * 4;
  std::vector<TByteSpan> rows(height);
  for (size_t y = height; y-- > 0;) {
    rows[y] = reader.Bytes(stride);
  }
  for (const TByteSpan row : rows) {
    for (size_t x = 0; x < width; ++x) {
      if (bitmap.BitCount == 8) {
        bitmap.Indices.push_back(row[x]);
      } else {
        bitmap.Colours.push_back({row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
      }
    }
  }
  if (iconImage) {
    const size_t maskStride = (width + 31) / 32 * 4;
    std::vector<TByteSpan> maskRows(height);
    for (size_t y = height; y-- > 0;) {
      maskRows[y] = reader.Bytes(maskStride);
    }
    for (const TByteSpan row : maskRows) {
      for (size_t x = 0; x < width; ++x) {
        bitmap.Masked.push_back(((row[x / 8] >> (7 - x % 8)) & 1u) != 0);
      }
    }
  }
  bitmap.Size = reader.Position();
  return bitmap;
}

std::vector<uint8_t> Inflate(TByteSpan data) {
  ByteReader header(data);
  const unsigned method = header.U8();
  const unsigned flags = header.U8();
  if ((method & 0x0Fu) != 8 || (method >> 4) > 7 || (method * 256 + flags) % 31 != 0 ||
      (flags & 0x20u) != 0) {
    throw TFormatError("not a zlib header of a deflate stream without a dictionary");
  }
  const TByteSpan body = data.subspan(2);
  BitReader bits(body);
  std::vector<uint8_t> out;
  bool last = false;
  while (!last) {
    last = bits.Bit() != 0;
    const unsigned type = bits.Bits(2);
    if (type == 0) {
      InflateStored(bits, body, out);
    } else if (type == 1) {
      InflateFixed(bits, out);
    } else {
      throw TFormatError("block type " + std::to_string(type) + " is not read");
    }
  }
  ByteReader trailer(body.subspan(bits.BytePosition()));
  if (trailer.U32BE() != SimpleAdler32(out)) {
    throw TFormatError("the Adler-32 of the inflated data does not match");
  }
  if (trailer.Remaining() != 0) {
    throw TFormatError("bytes follow the zlib stream");
  }
  return out;
}

TPngFile ReadPng(TByteSpan data) {
  ByteReader reader(data);
  const TByteSpan signature = reader.Bytes(kPngSignature.size());
  if (!std::equal(signature.begin(), signature.end(), kPngSignature.begin())) {
    throw TFormatError("not a PNG signature");
  }
  TPngFile png;
  std::vector<uint8_t> idat;
  while (png.Chunks.empty() || png.Chunks.back() != "IEND") {
    const uint32_t length = reader.U32BE();
    const TByteSpan typeAndData = reader.Bytes(4 + static_cast<size_t>(length));
    if (reader.U32BE() != BitwiseCrc32(typeAndData)) {
      throw TFormatError("a chunk's CRC does not match");
    }
    const std::string type(typeAndData.begin(), typeAndData.begin() + 4);
    const TByteSpan body = typeAndData.subspan(4);
    if (png.Chunks.empty() && (type != "IHDR" || length != 13)) {
      throw TFormatError("a PNG starts with its 13-byte IHDR chunk");
    }
    if (type == "IHDR") {
      ByteReader fields(body);
      png.Width = fields.U32BE();
      png.Height = fields.U32BE();
      png.BitDepth = static_cast<int>(fields.U8());
      png.ColourType = static_cast<int>(fields.U8());
      png.Compression = static_cast<int>(fields.U8());
      png.Filter = static_cast<int>(fields.U8());
      png.Interlace = static_cast<int>(fields.U8());
    } else if (type == "IDAT") {
      idat.insert(idat.end(), body.begin(), body.end());
    }
    png.Chunks.push_back(type);
  }
  if (reader.Remaining() != 0) {
    throw TFormatError("bytes follow the IEND chunk");
  }
  if (png.BitDepth == 8 && png.ColourType == 6 && png.Interlace == 0) {
    DecodeRgbaPixels(idat, png);
  }
  return png;
}

TIconFile ReadIcon(TByteSpan data) {
  ByteReader reader(data);
  TIconFile icon;
  icon.Reserved = static_cast<int>(reader.U16LE());
  icon.Type = static_cast<int>(reader.U16LE());
  const unsigned count = reader.U16LE();
  for (unsigned i = 0; i < count; ++i) {
    TIconEntry entry;
    entry.Width = static_cast<int>(reader.U8());
    entry.Height = static_cast<int>(reader.U8());
    entry.Width = entry.Width == 0 ? 256 : entry.Width;
    entry.Height = entry.Height == 0 ? 256 : entry.Height;
    entry.ColourCount = static_cast<int>(reader.U8());
    entry.Reserved = static_cast<int>(reader.U8());
    entry.Planes = static_cast<int>(reader.U16LE());
    entry.BitCount = static_cast<int>(reader.U16LE());
    entry.Size = reader.U32LE();
    entry.Offset = reader.U32LE();
    icon.Entries.push_back(entry);
  }
  for (TIconEntry& entry : icon.Entries) {
    if (entry.Offset > data.size() || entry.Size > data.size() - entry.Offset) {
      throw TFormatError("an icon image lies outside the file");
    }
    const TByteSpan image = data.subspan(entry.Offset, entry.Size);
    if (image.size() >= kPngSignature.size() &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), image.begin())) {
      entry.Png = ReadPng(image);
    } else {
      entry.Bitmap = ReadBitmap(image, true);
    }
  }
  return icon;
}

}  // namespace pkg::tests
