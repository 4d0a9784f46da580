// The package's image resources as the browser, the palette and the icon loader will read them:
// every GIF, bitmap and the icon group parsed by the tests' own readers and checked property by
// property, and each compared with the source art it was encoded from.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "package/PackageResources.h"
#include "package/encoder/Art.h"
#include "package/encoder/Dib.h"
#include "package/encoder/Gif.h"
#include "package/encoder/Icon.h"
#include "package/tests/ImageReader.h"
#include "platform/rtl/Strings.h"

namespace pkg::tests {
namespace {

constexpr size_t kSmallestGif = 906;
constexpr size_t kLargestGif = 1008;
const TRgb kSilver{192, 192, 192};

images::TArt ArtOf(const std::string& name) {
  return images::ReadArtFile(std::string(PACKAGE_ART_DIR) + "/" + name + ".art");
}

rtl::TResource ResourceNamed(const std::string& name) {
  const std::optional<rtl::TResource> resource = ImageResources().Find(name);
  if (!resource) {
    throw std::runtime_error("the package has no resource " + name);
  }
  return *resource;
}

// Where a decoded picture first differs from the art's colours; empty when it does not.
std::string FirstDifference(const std::vector<TRgba>& decoded, const images::TRgbaPicture& art) {
  if (decoded.size() != art.Pixels.size()) {
    return std::to_string(decoded.size()) + " pixels instead of " +
           std::to_string(art.Pixels.size());
  }
  for (size_t i = 0; i < decoded.size(); ++i) {
    const TRgba& a = decoded[i];
    const TRgba& b = art.Pixels[i];
    // A fully transparent pixel has no colour to compare.
    const bool same = a.A == b.A && (a.A == 0 || (a.R == b.R && a.G == b.G && a.B == b.B));
    if (!same) {
      return "pixel (" + std::to_string(i % static_cast<size_t>(art.Width)) + ", " +
             std::to_string(i / static_cast<size_t>(art.Width)) + ")";
    }
  }
  return {};
}

std::vector<TRgba> GifColours(const TGifFile& gif) {
  std::vector<TRgba> colours;
  for (const uint8_t index : gif.Pixels) {
    const TRgb rgb = index < gif.GlobalTable.size() ? gif.GlobalTable[index] : TRgb{};
    const bool clear = gif.HasTransparency && index == gif.TransparentIndex;
    colours.push_back({rgb.R, rgb.G, rgb.B, static_cast<uint8_t>(clear ? 0 : 255)});
  }
  return colours;
}

std::vector<TRgba> BitmapColours(const TBitmapFile& bitmap) {
  std::vector<TRgba> colours;
  for (const uint8_t index : bitmap.Indices) {
    const TRgb rgb = index < bitmap.ColourTable.size() ? bitmap.ColourTable[index] : TRgb{};
    colours.push_back({rgb.R, rgb.G, rgb.B, 255});
  }
  return colours;
}

struct PictureRow {
  const char* Name;
  const char* Resource;
  const char* Art;
};

struct RowName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& row) const {
    return row.param.Name;
  }
};

const PictureRow kGifs[] = {
    {"Component", "IW_GFX_COMPONENT", "component"},
    {"ComponentType", "IW_GFX_COMPTYPE", "comptype"},
    {"Custom", "IW_GFX_CUSTOM", "custom"},
    {"Disable", "IW_GFX_DISABLE", "disable"},
    {"Groups", "IW_GFX_GROUPS", "groups"},
    {"Hide", "IW_GFX_HIDE", "hide"},
    {"Permission", "IW_GFX_PERMISSION", "permission"},
    {"Policy", "IW_GFX_POLICY", "policy"},
    {"ReadOnly", "IW_GFX_READONLY", "readonly"},
    {"User", "IW_GFX_USER", "user"},
    {"UserPermission", "IW_GFX_USERPERMISSION", "userpermission"},
};

const PictureRow kBitmaps[] = {
    {"SecurityDialog", "TZYLIWSECURITYDLG", "tzyliwsecuritydlg"},
    {"ChangePasswordDialog", "TZYLIWCHANGEPASSWORDDLG", "tzyliwchangepassworddlg"},
    {"FormPolicyDialog", "TZYLIWFORMPOLICYDLG", "tzyliwformpolicydlg"},
    {"LoginDialog", "TZYLIWLOGINDLG", "tzyliwlogindlg"},
};

const PictureRow kIcon = {"Icon", "MAINICON", "mainicon"};

class GifResources : public ::testing::TestWithParam<PictureRow> {};

TEST_P(GifResources, AreSingleFrameTransparentGif89aOf16By16WithA256ColourTable) {
  const rtl::TResource resource = ResourceNamed(GetParam().Resource);
  EXPECT_EQ(resource.Kind, rtl::TResourceKind::RawData);
  EXPECT_GE(resource.Data.size(), kSmallestGif);
  EXPECT_LE(resource.Data.size(), kLargestGif);

  const TGifFile gif = ReadGif(resource.Data);
  EXPECT_EQ(gif.Signature, "GIF89a");
  EXPECT_EQ(gif.Width, 16);
  EXPECT_EQ(gif.Height, 16);
  EXPECT_EQ(gif.GlobalTableEntries, 256);
  EXPECT_EQ(gif.Frames, 1);
  EXPECT_FALSE(gif.AnyInterlaced);
  EXPECT_FALSE(gif.AnyLocalTable);
  EXPECT_EQ(gif.ControlExtensions, 1);
  EXPECT_TRUE(gif.HasTransparency);
  EXPECT_EQ(gif.BytesAfterTrailer, 0u);
  EXPECT_EQ(FirstDifference(GifColours(gif), images::ToRgba(ArtOf(GetParam().Art).Picture)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, GifResources, ::testing::ValuesIn(kGifs), RowName());

class PaletteBitmaps : public ::testing::TestWithParam<PictureRow> {};

TEST_P(PaletteBitmaps, Are24By24EightBitBitmapsOnASilverBackground) {
  const rtl::TResource resource = ResourceNamed(GetParam().Resource);
  EXPECT_EQ(resource.Kind, rtl::TResourceKind::Bitmap);

  const TBitmapFile bitmap = ReadBitmap(resource.Data, false);
  EXPECT_EQ(bitmap.HeaderSize, 40u);
  EXPECT_EQ(bitmap.Width, 24);
  EXPECT_EQ(bitmap.Height, 24);
  EXPECT_EQ(bitmap.Planes, 1);
  EXPECT_EQ(bitmap.BitCount, 8);
  EXPECT_EQ(bitmap.Compression, 0u);
  EXPECT_EQ(bitmap.ColourTable.size(), 256u);
  EXPECT_EQ(bitmap.Size, resource.Data.size());  // nothing after the rows
  ASSERT_EQ(bitmap.Indices.size(), 24u * 24u);
  const uint8_t lowerLeft = bitmap.Indices[23 * 24];
  EXPECT_EQ(bitmap.ColourTable[lowerLeft], kSilver);
  EXPECT_EQ(FirstDifference(BitmapColours(bitmap), images::ToRgba(ArtOf(GetParam().Art).Picture)),
            "");
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteBitmaps, ::testing::ValuesIn(kBitmaps), RowName());

class PackageIcon : public ::testing::Test {
 protected:
  PackageIcon()
      : Resource(ResourceNamed(kIcon.Resource)),
        Badge(ArtOf(kIcon.Art).Badge),
        Icon(ReadIcon(Resource.Data)) {}

  rtl::TResource Resource;
  images::TBadge Badge;
  TIconFile Icon;
};

TEST_F(PackageIcon, IsAGroupOfFive32BitImagesEachRightAfterTheOther) {
  EXPECT_EQ(Resource.Kind, rtl::TResourceKind::IconGroup);
  EXPECT_EQ(Icon.Reserved, 0);
  EXPECT_EQ(Icon.Type, 1);
  ASSERT_EQ(Icon.Entries.size(), 5u);
  const int sizes[] = {16, 24, 32, 48, 256};
  uint32_t offset = 6 + 16 * 5;
  for (size_t i = 0; i < Icon.Entries.size(); ++i) {
    const TIconEntry& entry = Icon.Entries[i];
    SCOPED_TRACE("image " + std::to_string(sizes[i]));
    EXPECT_EQ(entry.Width, sizes[i]);
    EXPECT_EQ(entry.Height, sizes[i]);
    EXPECT_EQ(entry.ColourCount, 0);
    EXPECT_EQ(entry.Reserved, 0);
    EXPECT_EQ(entry.Planes, 1);
    EXPECT_EQ(entry.BitCount, 32);
    EXPECT_EQ(entry.Offset, offset);
    offset = entry.Offset + entry.Size;
  }
  EXPECT_EQ(offset, Resource.Data.size());
}

TEST_F(PackageIcon, HoldsTheSmallImagesUncompressedWithTheirMask) {
  for (const TIconEntry& entry : Icon.Entries) {
    if (entry.Width == 256) {
      continue;
    }
    SCOPED_TRACE("image " + std::to_string(entry.Width));
    ASSERT_TRUE(entry.Bitmap.has_value());
    const TBitmapFile& bitmap = *entry.Bitmap;
    EXPECT_EQ(bitmap.HeaderSize, 40u);
    EXPECT_EQ(bitmap.Width, entry.Width);
    EXPECT_EQ(bitmap.Height, 2 * entry.Width);  // the colour rows and the mask rows
    EXPECT_EQ(bitmap.Planes, 1);
    EXPECT_EQ(bitmap.BitCount, 32);
    EXPECT_EQ(bitmap.Compression, 0u);
    EXPECT_EQ(bitmap.Size, entry.Size);
    EXPECT_EQ(FirstDifference(bitmap.Colours, images::RenderBadge(Badge, entry.Width)), "");
    ASSERT_EQ(bitmap.Masked.size(), bitmap.Colours.size());
    for (size_t i = 0; i < bitmap.Colours.size(); ++i) {
      EXPECT_EQ(bitmap.Masked[i], bitmap.Colours[i].A == 0) << "pixel " << i;
    }
  }
}

TEST_F(PackageIcon, HoldsThe256PixelImageAsAnRgbaPng) {
  ASSERT_EQ(Icon.Entries.size(), 5u);
  const TIconEntry& entry = Icon.Entries.back();
  ASSERT_EQ(entry.Width, 256);
  ASSERT_TRUE(entry.Png.has_value());
  const TPngFile& png = *entry.Png;
  EXPECT_EQ(png.Width, 256u);
  EXPECT_EQ(png.Height, 256u);
  EXPECT_EQ(png.BitDepth, 8);
  EXPECT_EQ(png.ColourType, 6);
  EXPECT_EQ(png.Compression, 0);
  EXPECT_EQ(png.Filter, 0);
  EXPECT_EQ(png.Interlace, 0);
  EXPECT_EQ(png.Chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(FirstDifference(png.Pixels, images::RenderBadge(Badge, 256)), "");
}

// Every image, whatever its size, shows an opaque red disc on a transparent square.
TEST_F(PackageIcon, ShowsARedRoundBadgeAtEverySize) {
  for (const int size : Badge.Sizes) {
    SCOPED_TRACE("image " + std::to_string(size));
    const images::TRgbaPicture picture = images::RenderBadge(Badge, size);
    const TRgba centre = picture.At(size / 2, size / 2);
    EXPECT_EQ(centre.A, 255);
    EXPECT_GT(centre.R, 2 * centre.G);
    EXPECT_GT(centre.R, 2 * centre.B);
    for (const auto& [x, y] :
         {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
      EXPECT_EQ(picture.At(x, y).A, 0) << "corner " << x << "," << y;
    }
    int asymmetric = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t alpha = picture.At(x, y).A;
        asymmetric += alpha != picture.At(size - 1 - x, y).A || alpha != picture.At(y, x).A;
      }
    }
    EXPECT_EQ(asymmetric, 0) << "the outline is not round";
  }
}

TEST(PackageResources, HoldEveryPictureUnderItsUpperCaseNameAndNothingElse) {
  std::set<std::string> expected;
  for (const PictureRow& row : kGifs) {
    expected.insert(row.Resource);
  }
  for (const PictureRow& row : kBitmaps) {
    expected.insert(row.Resource);
  }
  expected.insert(kIcon.Resource);
  std::set<std::string> held;
  for (const rtl::TResource& resource : ImageResources().Entries()) {
    EXPECT_EQ(resource.Name, rtl::UpperCase(resource.Name));
    held.insert(std::string(resource.Name));
  }
  EXPECT_EQ(held, expected);
}

// The build embedded the art as it is now, and encoding it again gives the same bytes.
class EncodedArt : public ::testing::TestWithParam<PictureRow> {};

TEST_P(EncodedArt, IsWhatTheResourceHolds) {
  const images::TArt art = ArtOf(GetParam().Art);
  images::TBytes encoded;
  switch (art.Kind) {
    case images::TArtKind::Gif:
      encoded = images::EncodeGif(art.Picture);
      break;
    case images::TArtKind::Bitmap:
      encoded = images::EncodePaletteBitmap(art.Picture);
      break;
    case images::TArtKind::Icon:
      encoded = images::EncodeIcon(art.Badge);
      break;
  }
  const rtl::TResource resource = ResourceNamed(GetParam().Resource);
  EXPECT_TRUE(
      std::equal(encoded.begin(), encoded.end(), resource.Data.begin(), resource.Data.end()));
}

std::vector<PictureRow> EveryPicture() {
  std::vector<PictureRow> rows(std::begin(kGifs), std::end(kGifs));
  rows.insert(rows.end(), std::begin(kBitmaps), std::end(kBitmaps));
  rows.push_back(kIcon);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, EncodedArt, ::testing::ValuesIn(EveryPicture()), RowName());

// Linking the module maps it, and mapping it registered its resources.
TEST(MappedPackage, AnswersMixedCaseNamesWithTheUpperCaseResources) {
  const std::optional<rtl::TResource> found = rtl::FindResource("IW_GFX_comptype");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Name, "IW_GFX_COMPTYPE");
  EXPECT_EQ(found->Data.data(), ResourceNamed("IW_GFX_COMPTYPE").Data.data());
}

TEST(MappedPackage, HoldsThePicturesAndThePagesForms) {
  EXPECT_EQ(PackageModule().GetName(), "IW14KLDUIDXE9upd");
  for (const char* name :
       {"IW_GFX_user", "TzylIWSecurityDlg", "MainIcon", "TIWSecDlgForm", "TIWEditUserForm",
        "TIWEditGroupForm", "TIWFormPolicyDesigner", "TIWChangePasswordForm"}) {
    EXPECT_TRUE(PackageModule().Find(name).has_value()) << name;
  }
  EXPECT_FALSE(PackageModule().Find("IW_GFX_NOTHING").has_value());
}

}  // namespace
}  // namespace pkg::tests
