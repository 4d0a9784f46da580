// The picture encoder on its own: the art reader's messages, and every format written by the
// encoder read back by the tests' own readers, on pictures chosen to reach the corners of each
// format (a full LZW table, matches across and beyond the deflate window, padded bitmap rows).
#include <gtest/gtest.h>

#include "package/encoder/Art.h"
#include "package/encoder/Deflate.h"
#include "package/encoder/Dib.h"
#include "package/encoder/Gif.h"
#include "package/encoder/Png.h"
#include "package/tests/ImageReader.h"

namespace pkg::tests {
namespace {

using images::TArtError;
using images::TBytes;
using images::TIndexedPicture;
using images::TRgbaPicture;

struct RowName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& row) const {
    return row.param.Name;
  }
};

// A fixed pseudo-random sequence, the same on every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : FState(seed) {}
  uint8_t Next() {
    FState = FState * 1103515245u + 12345u;
    return static_cast<uint8_t>(FState >> 16);
  }

 private:
  uint32_t FState;
};

TBytes NoiseBytes(size_t count, uint32_t seed) {
  Noise noise(seed);
  TBytes bytes(count);
  for (uint8_t& byte : bytes) {
    byte = noise.Next();
  }
  return bytes;
}

// --- The art reader

struct ArtErrorRow {
  const char* Name;
  std::string Text;
  const char* Message;
};

class ArtErrors : public ::testing::TestWithParam<ArtErrorRow> {};

TEST_P(ArtErrors, NameTheFileTheLineAndTheFault) {
  try {
    images::ParseArt(GetParam().Text, "test.art");
    FAIL() << "no error raised";
  } catch (const TArtError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().Message);
  }
}

const std::string kGifHead = "gif 2 1\ntransparent .\n. FFFFFF\nk 000000\n";
const std::string kIconHead = "icon\nsizes 16 256\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ArtErrors,
    ::testing::Values(
        ArtErrorRow{"Empty", "# only a comment\n",
                    "test.art:1: the file ends where the kind (gif, bitmap or icon) was expected"},
        ArtErrorRow{"UnknownKind", "png 16 16\n",
                    "test.art:1: expected \"gif W H\", \"bitmap W H\" or \"icon\""},
        ArtErrorRow{"ZeroWidth", "gif 0 16\n",
                    "test.art:1: the width must be a number from 1 to 1024"},
        ArtErrorRow{"HeightNotANumber", "bitmap 24 x\n",
                    "test.art:1: the height must be a number from 1 to 1024"},
        ArtErrorRow{"ShortColour", "gif 1 1\ntransparent .\n. FFFFF\n",
                    "test.art:3: \"FFFFF\" is not a colour of six hexadecimal digits (RRGGBB)"},
        ArtErrorRow{"ColourNotHex", "gif 1 1\ntransparent .\n. GG0000\n",
                    "test.art:3: \"GG0000\" is not a colour of six hexadecimal digits (RRGGBB)"},
        ArtErrorRow{"ColourTwice", "gif 1 1\ntransparent .\n. FFFFFF\n\n. 000000\n",
                    "test.art:5: the character '.' has a colour already"},
        ArtErrorRow{"TransparentInABitmap", "bitmap 1 1\ntransparent .\n",
                    "test.art:2: only gif pictures have a transparent colour"},
        ArtErrorRow{"GifWithoutTransparent", "gif 1 1\n. FFFFFF\ngrid\n.\n",
                    "test.art:3: a gif picture needs a \"transparent C\" line before the grid"},
        ArtErrorRow{"TransparentWithoutColour", "gif 1 1\ntransparent x\n. FFFFFF\ngrid\n.\n",
                    "test.art:4: the transparent character 'x' has no colour"},
        ArtErrorRow{"NoGrid", kGifHead,
                    "test.art:4: the file ends where the palette or "
                    "\"grid\" was expected"},
        ArtErrorRow{"ShortRow", kGifHead + "grid\n.\n",
                    "test.art:6: the row has 1 characters; 2 expected"},
        ArtErrorRow{"MissingRows", "gif 1 2\ntransparent .\n. FFFFFF\ngrid\n.\n",
                    "test.art:5: the grid has 1 rows; 2 expected"},
        ArtErrorRow{"CharacterWithoutColour", kGifHead + "grid\n.x\n",
                    "test.art:6: the character 'x' is not in the palette"},
        ArtErrorRow{"TextAfterTheGrid", kGifHead + "grid\n.k\n\nk.\n",
                    "test.art:8: unexpected text after the end of the picture"},
        ArtErrorRow{"IconWithoutFill", kIconHead + "rim 000000 10\nshine FFFFFF\n",
                    "test.art:4: an icon needs its \"sizes\", \"fill\", \"rim\" and \"shine\" "
                    "lines"},
        ArtErrorRow{"PngSizeNotAnIconSize",
                    kIconHead + "png 32\nfill FF0000\nrim 000000 10\nshine FFFFFF\n",
                    "test.art:6: the png size 32 is not one of the icon's sizes"},
        ArtErrorRow{"SizeTwice", "icon\nsizes 16 16\n", "test.art:2: the size 16 is given twice"},
        ArtErrorRow{"SizeTooLarge", "icon\nsizes 512\n",
                    "test.art:2: an icon size is a number from 1 to 256"},
        ArtErrorRow{"RimOver100", kIconHead + "rim 000000 101\n",
                    "test.art:3: the rim's width is a percentage from 0 to 100"},
        ArtErrorRow{"FillTwice", kIconHead + "fill FF0000\nfill 00FF00\n",
                    "test.art:4: expected one each of \"sizes N...\", \"png N...\", \"fill "
                    "RRGGBB\", \"rim RRGGBB percent\" and \"shine RRGGBB\""}),
    RowName());

TEST(ArtReader, ReadsThePaletteInOrderAndTheGridRowByRow) {
  const images::TArt art = images::ParseArt(
      "# a comment\r\n\r\ngif 3 2\r\ntransparent o\r\nx 102030 first\r\n"
      "o FFFFFF see-through\r\n  # indented comment\r\ngrid\r\nxox\r\noox\r\n\r\n# end\r\n",
      "test.art");
  EXPECT_EQ(art.Kind, images::TArtKind::Gif);
  EXPECT_EQ(art.Picture.Width, 3);
  EXPECT_EQ(art.Picture.Height, 2);
  EXPECT_EQ(art.Picture.Palette, (std::vector<TRgb>{{0x10, 0x20, 0x30}, {0xFF, 0xFF, 0xFF}}));
  EXPECT_EQ(art.Picture.Transparent, std::optional<uint8_t>(1));
  EXPECT_EQ(art.Picture.Pixels, (std::vector<uint8_t>{0, 1, 0, 1, 1, 0}));
}

TEST(ArtReader, ReadsTheBadgeOfAnIcon) {
  const images::TArt art = images::ParseArt(
      "icon\nshine 0000FF\nsizes 16 48 256\nrim 00FF00 20\npng 256\nfill FF0000\n", "test.art");
  EXPECT_EQ(art.Kind, images::TArtKind::Icon);
  EXPECT_EQ(art.Badge.Sizes, (std::vector<int>{16, 48, 256}));
  EXPECT_TRUE(art.Badge.StoresAsPng(256));
  EXPECT_FALSE(art.Badge.StoresAsPng(48));
  EXPECT_EQ(art.Badge.Fill, (TRgb{255, 0, 0}));
  EXPECT_EQ(art.Badge.Rim, (TRgb{0, 255, 0}));
  EXPECT_EQ(art.Badge.RimPercent, 20);
  EXPECT_EQ(art.Badge.Shine, (TRgb{0, 0, 255}));
}

TEST(ArtReader, SaysWhichFileItCannotRead) {
  try {
    images::ReadArtFile("/nonexistent/picture.art");
    FAIL() << "no error raised";
  } catch (const TArtError& error) {
    EXPECT_EQ(std::string(error.what()), "/nonexistent/picture.art: cannot be read");
  }
}

// --- GIF

struct GifRow {
  const char* Name;
  int Width;
  int Height;
  int Colours;
  uint32_t Seed;  // 0: a smooth pattern instead of noise
};

class GifRoundTrip : public ::testing::TestWithParam<GifRow> {};

TIndexedPicture PictureOf(const GifRow& row) {
  TIndexedPicture picture;
  picture.Width = row.Width;
  picture.Height = row.Height;
  for (int i = 0; i < row.Colours; ++i) {
    picture.Palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7});
  }
  picture.Transparent = 0;
  Noise noise(row.Seed);
  for (int y = 0; y < row.Height; ++y) {
    for (int x = 0; x < row.Width; ++x) {
      const int value = row.Seed != 0 ? noise.Next() : (x / 3 + y / 2);
      picture.Pixels.push_back(static_cast<uint8_t>(value % row.Colours));
    }
  }
  return picture;
}

TEST_P(GifRoundTrip, DecodesToThePictureItWasMadeOf) {
  const TIndexedPicture picture = PictureOf(GetParam());
  const TGifFile gif = ReadGif(images::EncodeGif(picture));
  EXPECT_EQ(gif.Signature, "GIF89a");
  EXPECT_EQ(gif.Width, picture.Width);
  EXPECT_EQ(gif.Height, picture.Height);
  EXPECT_EQ(gif.Frames, 1);
  EXPECT_EQ(gif.GlobalTableEntries, 256);
  EXPECT_EQ(gif.TransparentIndex, 0);
  EXPECT_EQ(gif.BytesAfterTrailer, 0u);
  EXPECT_EQ(gif.Pixels, picture.Pixels);
  for (size_t i = 0; i < picture.Palette.size(); ++i) {
    EXPECT_EQ(gif.GlobalTable[i], picture.Palette[i]) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GifRoundTrip,
    ::testing::Values(GifRow{"OnePixel", 1, 1, 1, 0}, GifRow{"TwoColourPattern", 16, 16, 2, 0},
                      GifRow{"SmoothPattern", 24, 24, 16, 0},
                      // Thousands of codes: the table fills and starts again after a clear code.
                      GifRow{"NoiseFillsTheCodeTable", 128, 128, 256, 7},
                      GifRow{"WideAndFlat", 600, 2, 5, 3}),
    RowName());

struct LzwRow {
  const char* Name;
  int MinCodeSize;
  size_t Count;
  uint32_t Seed;
};

class LzwRoundTrip : public ::testing::TestWithParam<LzwRow> {};

TEST_P(LzwRoundTrip, GivesBackTheIndicesAtEveryCodeSize) {
  const LzwRow& row = GetParam();
  TBytes indices = NoiseBytes(row.Count, row.Seed);
  for (uint8_t& index : indices) {
    index = static_cast<uint8_t>(index % (1u << row.MinCodeSize));
  }
  EXPECT_EQ(DecodeLzw(images::CompressLzw(indices, row.MinCodeSize), row.MinCodeSize), indices);
}

INSTANTIATE_TEST_SUITE_P(Table, LzwRoundTrip,
                         ::testing::Values(LzwRow{"Empty", 8, 0, 1}, LzwRow{"TwoBits", 2, 20000, 5},
                                           LzwRow{"FourBits", 4, 9000, 9},
                                           LzwRow{"EightBits", 8, 30000, 11}),
                         RowName());

TEST(GifEncoder, RefusesPicturesItCannotWrite) {
  TIndexedPicture picture = PictureOf({"", 2, 2, 2, 0});
  picture.Transparent.reset();
  EXPECT_THROW(images::EncodeGif(picture), TArtError);
  picture = PictureOf({"", 2, 2, 2, 0});
  picture.Palette.resize(257);
  EXPECT_THROW(images::EncodeGif(picture), TArtError);
}

// --- Deflate and PNG

struct DeflateRow {
  const char* Name;
  TBytes Data;
};

TBytes Repeated(const TBytes& block, int times) {
  TBytes out;
  for (int i = 0; i < times; ++i) {
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

class DeflateRoundTrip : public ::testing::TestWithParam<DeflateRow> {};

TEST_P(DeflateRoundTrip, InflatesToTheSameBytes) {
  EXPECT_EQ(Inflate(images::ZlibCompress(GetParam().Data)), GetParam().Data);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeflateRoundTrip,
    ::testing::Values(DeflateRow{"Empty", {}}, DeflateRow{"OneByte", {42}},
                      DeflateRow{"EveryByteValue", Repeated(NoiseBytes(256, 3), 1)},
                      DeflateRow{"OneLongRun", TBytes(100000, 'a')},
                      DeflateRow{"ShortRepeats", Repeated({1, 2, 3, 4, 5, 6, 7}, 5000)},
                      // The second copy lies beyond the 32 KiB window: no match may reach it.
                      DeflateRow{"RepeatBeyondTheWindow", Repeated(NoiseBytes(40000, 13), 2)},
                      DeflateRow{"Noise", NoiseBytes(70000, 17)}),
    RowName());

TEST(Deflate, ShrinksRepetitionsToAFraction) {
  EXPECT_LT(images::ZlibCompress(TBytes(100000, 'a')).size(), 1000u);
  EXPECT_LT(images::ZlibCompress(Repeated(NoiseBytes(1000, 21), 50)).size(), 2000u);
}

struct ChecksumRow {
  const char* Name;
  std::string Text;
  uint32_t Crc;
  uint32_t Adler;
};

class Checksums : public ::testing::TestWithParam<ChecksumRow> {};

TEST_P(Checksums, MatchTheirPublishedValues) {
  const std::string& text = GetParam().Text;
  const TBytes bytes(text.begin(), text.end());
  EXPECT_EQ(images::Crc32(bytes), GetParam().Crc);
  EXPECT_EQ(images::Adler32(bytes), GetParam().Adler);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Checksums,
    ::testing::Values(ChecksumRow{"Empty", "", 0x00000000u, 0x00000001u},
                      ChecksumRow{"Digits", "123456789", 0xCBF43926u, 0x091E01DEu},
                      ChecksumRow{"Word", "Wikipedia", 0xADAAC02Eu, 0x11E60398u}),
    RowName());

TRgbaPicture SmallRgba(int width, int height) {
  TRgbaPicture picture{width, height, {}};
  Noise noise(29);
  for (int i = 0; i < width * height; ++i) {
    const uint8_t alpha = i % 3 == 0 ? 0 : noise.Next();
    picture.Pixels.push_back({noise.Next(), noise.Next(), noise.Next(), alpha});
  }
  return picture;
}

TEST(PngEncoder, WritesAnRgbaPngThatReadsBackPixelForPixel) {
  const TRgbaPicture picture = SmallRgba(7, 5);
  const TPngFile png = ReadPng(images::EncodePng(picture));
  EXPECT_EQ(png.Width, 7u);
  EXPECT_EQ(png.Height, 5u);
  EXPECT_EQ(png.BitDepth, 8);
  EXPECT_EQ(png.ColourType, 6);
  EXPECT_EQ(png.Interlace, 0);
  EXPECT_EQ(png.Chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(png.Pixels, picture.Pixels);
}

TEST(Enlarge, RepeatsEachPixelAcrossAndDown) {
  const TRgbaPicture picture{2, 1, {{1, 2, 3, 255}, {4, 5, 6, 0}}};
  const TRgbaPicture large = images::Enlarge(picture, 3);
  ASSERT_EQ(large.Width, 6);
  ASSERT_EQ(large.Height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(large.At(x, y), picture.At(x / 3, 0)) << x << "," << y;
    }
  }
}

// --- Bitmaps: widths that are not a multiple of four pad every row.

class BitmapWidths : public ::testing::TestWithParam<int> {};

TEST_P(BitmapWidths, PaletteBitmapsReadBackWithTheirTable) {
  TIndexedPicture picture = PictureOf({"", GetParam(), 3, 7, 0});
  const TBytes bytes = images::EncodePaletteBitmap(picture);
  const TBitmapFile bitmap = ReadBitmap(bytes, false);
  EXPECT_EQ(bitmap.Size, bytes.size());
  EXPECT_EQ(bitmap.Width, GetParam());
  EXPECT_EQ(bitmap.Height, 3);
  EXPECT_EQ(bitmap.Indices, picture.Pixels);
  ASSERT_EQ(bitmap.ColourTable.size(), 256u);
  EXPECT_EQ(bitmap.ColourTable[6], picture.Palette[6]);
  EXPECT_EQ(bitmap.ColourTable[7], TRgb{});
}

TEST_P(BitmapWidths, IconBitmapsCarryColoursAlphaAndTheMask) {
  const TRgbaPicture picture = SmallRgba(GetParam(), 3);
  const TBytes bytes = images::EncodeIconBitmap(picture);
  const TBitmapFile bitmap = ReadBitmap(bytes, true);
  EXPECT_EQ(bitmap.Size, bytes.size());
  EXPECT_EQ(bitmap.Height, 6);
  EXPECT_EQ(bitmap.Colours, picture.Pixels);
  ASSERT_EQ(bitmap.Masked.size(), picture.Pixels.size());
  for (size_t i = 0; i < picture.Pixels.size(); ++i) {
    EXPECT_EQ(bitmap.Masked[i], picture.Pixels[i].A == 0) << "pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BitmapWidths, ::testing::Values(1, 5, 24, 33));

TEST(BitmapEncoder, RefusesMoreThan256Colours) {
  TIndexedPicture picture = PictureOf({"", 2, 2, 2, 0});
  picture.Palette.resize(257);
  EXPECT_THROW(images::EncodePaletteBitmap(picture), TArtError);
}

}  // namespace
}  // namespace pkg::tests
