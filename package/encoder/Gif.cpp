// GIF89a writer and its LZW compressor.
#include "package/encoder/Gif.h"

#include <string_view>
#include <unordered_map>

namespace pkg::images {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr unsigned kTableLimit = 1u << kMaxCodeBits;
constexpr int kColourTableEntries = 256;
constexpr int kMinCodeSize = 8;  // the pixels are whole bytes: a 256-entry table

// The string table of the compressor: a code for each (prefix code, next index) pair.
class LzwTable {
 public:
  explicit LzwTable(int minCodeSize)
      : FClear(1u << minCodeSize), FEnd(FClear + 1), FMinCodeSize(minCodeSize) {
    Reset();
  }
  unsigned Clear() const { return FClear; }
  unsigned End() const { return FEnd; }
  int Width() const { return FWidth; }
  bool IsFull() const { return FNext == kTableLimit; }

  void Reset() {
    FCodes.clear();
    FNext = FEnd + 1;
    FWidth = FMinCodeSize + 1;
  }
  // The code of `prefix` followed by `index`; nullopt when the table has no such string.
  std::optional<unsigned> Find(unsigned prefix, uint8_t index) const {
    const auto found = FCodes.find(Key(prefix, index));
    return found == FCodes.end() ? std::nullopt : std::optional<unsigned>(found->second);
  }
  void Add(unsigned prefix, uint8_t index) { FCodes.emplace(Key(prefix, index), FNext++); }
  // After a code went out: a reader that has added as many strings as we have now reads the
  // next code one bit wider once the table outgrows the current width.
  void WidenAfterCode() {
    if (FNext >= (1u << FWidth) && FWidth < kMaxCodeBits) {
      ++FWidth;
    }
  }

 private:
  static uint32_t Key(unsigned prefix, uint8_t index) { return (prefix << 8) | index; }

  std::unordered_map<uint32_t, unsigned> FCodes;
  unsigned FClear;
  unsigned FEnd;
  int FMinCodeSize;
  unsigned FNext = 0;
  int FWidth = 0;
};

void AppendSubBlocks(TBytes& out, const TBytes& data) {
  for (size_t pos = 0; pos < data.size(); pos += 255) {
    const size_t length = std::min<size_t>(255, data.size() - pos);
    AppendU8(out, static_cast<unsigned>(length));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + length));
  }
  AppendU8(out, 0);  // block terminator
}

void CheckEncodable(const TIndexedPicture& picture) {
  if (!picture.Transparent) {
    throw TArtError("a GIF picture needs a transparent colour");
  }
  if (picture.Palette.size() > kColourTableEntries) {
    throw TArtError("a GIF picture has at most 256 colours");
  }
  if (picture.Width < 1 || picture.Height < 1 || picture.Width > 0xFFFF ||
      picture.Height > 0xFFFF) {
    throw TArtError("a GIF picture is 1 to 65,535 pixels a side");
  }
}

}  // namespace

TBytes CompressLzw(const std::vector<uint8_t>& indices, int minCodeSize) {
  TBytes out;
  TBitWriter writer(out);
  LzwTable table(minCodeSize);
  writer.Write(table.Clear(), table.Width());
  if (!indices.empty()) {
    unsigned prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
      if (const std::optional<unsigned> longer = table.Find(prefix, indices[i])) {
        prefix = *longer;
        continue;
      }
      writer.Write(prefix, table.Width());
      table.WidenAfterCode();
      if (table.IsFull()) {
        writer.Write(table.Clear(), table.Width());
        table.Reset();
      } else {
        table.Add(prefix, indices[i]);
      }
      prefix = indices[i];
    }
    writer.Write(prefix, table.Width());
    table.WidenAfterCode();
  }
  writer.Write(table.End(), table.Width());
  writer.Flush();
  return out;
}

TBytes EncodeGif(const TIndexedPicture& picture) {
  CheckEncodable(picture);
  const auto width = static_cast<unsigned>(picture.Width);
  const auto height = static_cast<unsigned>(picture.Height);
  // Reserved up front: besides saving reallocations this keeps g++ 12 from a false overflow
  // warning about growing a vector that began as a short initialiser list.
  TBytes out;
  out.reserve(1024);
  for (const char c : std::string_view("GIF89a")) {
    out.push_back(static_cast<uint8_t>(c));
  }
  // Logical screen: global table present, 8 bits of colour resolution, 2^(7+1) entries.
  AppendU16LE(out, width);
  AppendU16LE(out, height);
  AppendU8(out, 0xF7);
  AppendU8(out, *picture.Transparent);  // background
  AppendU8(out, 0);                     // square pixels
  for (int i = 0; i < kColourTableEntries; ++i) {
    const TRgb colour = i < static_cast<int>(picture.Palette.size()) ? picture.Palette[i] : TRgb{};
    AppendU8(out, colour.R);
    AppendU8(out, colour.G);
    AppendU8(out, colour.B);
  }
  // Graphic control: no disposal, no delay, a transparent index.
  for (const unsigned byte : {0x21u, 0xF9u, 0x04u, 0x01u, 0x00u, 0x00u}) {
    AppendU8(out, byte);
  }
  AppendU8(out, *picture.Transparent);
  AppendU8(out, 0);
  // Image descriptor: the whole screen, no local table, not interlaced.
  AppendU8(out, 0x2C);
  AppendU16LE(out, 0);
  AppendU16LE(out, 0);
  AppendU16LE(out, width);
  AppendU16LE(out, height);
  AppendU8(out, 0);
  AppendU8(out, kMinCodeSize);
  AppendSubBlocks(out, CompressLzw(picture.Pixels, kMinCodeSize));
  AppendU8(out, 0x3B);  // trailer
  return out;
}

}  // namespace pkg::images
