// The badge renderer and the icon group writer.
#include "package/encoder/Icon.h"

#include "package/encoder/Dib.h"
#include "package/encoder/Png.h"

namespace pkg::images {
namespace {

constexpr int64_t kSamples = 8;  // per pixel, across and down
constexpr uint32_t kDirectorySize = 6;
constexpr uint32_t kEntrySize = 16;

// A point of the sample grid, in 1/(2 * kSamples) of a pixel, and the badge's circles in the
// same units.
struct BadgeGeometry {
  int64_t Centre;
  int64_t Radius;
  int64_t RimInner;
  int64_t ShineX;
  int64_t ShineY;
  int64_t ShineRadius;

  BadgeGeometry(const TBadge& badge, int size)
      : Centre(size * kSamples),
        Radius(size * kSamples - kSamples),  // half a pixel inside the image's edge
        RimInner(Radius * (100 - badge.RimPercent) / 100),
        ShineX(Centre - Radius * 30 / 100),
        ShineY(Centre - Radius * 35 / 100),
        ShineRadius(Radius * 38 / 100) {}
};

int64_t Squared(int64_t value) {
  return value * value;
}

struct ColourSum {
  int64_t R = 0;
  int64_t G = 0;
  int64_t B = 0;
  int64_t Count = 0;

  void Add(const TRgb& colour) {
    R += colour.R;
    G += colour.G;
    B += colour.B;
    ++Count;
  }
  TRgba Average() const {
    if (Count == 0) {
      return {};
    }
    const auto channel = [this](int64_t sum) {
      return static_cast<uint8_t>((sum + Count / 2) / Count);
    };
    return {channel(R), channel(G), channel(B),
            static_cast<uint8_t>((Count * 255 + Squared(kSamples) / 2) / Squared(kSamples))};
  }
};

// The colour at one sample point, or none outside the disc.
const TRgb* SampleColour(const TBadge& badge, const BadgeGeometry& g, int64_t x, int64_t y) {
  const int64_t distance = Squared(x - g.Centre) + Squared(y - g.Centre);
  if (distance > Squared(g.Radius)) {
    return nullptr;
  }
  if (distance > Squared(g.RimInner)) {
    return &badge.Rim;
  }
  if (Squared(x - g.ShineX) + Squared(y - g.ShineY) <= Squared(g.ShineRadius)) {
    return &badge.Shine;
  }
  return &badge.Fill;
}

TRgba PixelColour(const TBadge& badge, const BadgeGeometry& g, int px, int py) {
  ColourSum sum;
  for (int64_t sy = 0; sy < kSamples; ++sy) {
    for (int64_t sx = 0; sx < kSamples; ++sx) {
      const int64_t x = 2 * kSamples * px + 2 * sx + 1;
      const int64_t y = 2 * kSamples * py + 2 * sy + 1;
      if (const TRgb* colour = SampleColour(badge, g, x, y)) {
        sum.Add(*colour);
      }
    }
  }
  return sum.Average();
}

void AppendEntry(TBytes& out, int size, uint32_t imageSize, uint32_t offset) {
  AppendU8(out, size >= 256 ? 0 : static_cast<unsigned>(size));  // 0 stands for 256
  AppendU8(out, size >= 256 ? 0 : static_cast<unsigned>(size));
  AppendU8(out, 0);      // no palette
  AppendU8(out, 0);      // reserved
  AppendU16LE(out, 1);   // planes
  AppendU16LE(out, 32);  // bits per pixel
  AppendU32LE(out, imageSize);
  AppendU32LE(out, offset);
}

}  // namespace

TRgbaPicture RenderBadge(const TBadge& badge, int size) {
  const BadgeGeometry geometry(badge, size);
  TRgbaPicture picture{size, size, {}};
  picture.Pixels.reserve(static_cast<size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      picture.Pixels.push_back(PixelColour(badge, geometry, x, y));
    }
  }
  return picture;
}

TBytes EncodeIcon(const TBadge& badge) {
  std::vector<TBytes> images;
  for (const int size : badge.Sizes) {
    const TRgbaPicture picture = RenderBadge(badge, size);
    images.push_back(badge.StoresAsPng(size) ? EncodePng(picture) : EncodeIconBitmap(picture));
  }
  TBytes out;
  AppendU16LE(out, 0);  // reserved
  AppendU16LE(out, 1);  // an icon, not a cursor
  AppendU16LE(out, static_cast<unsigned>(images.size()));
  auto offset = static_cast<uint32_t>(kDirectorySize + kEntrySize * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    AppendEntry(out, badge.Sizes[i], static_cast<uint32_t>(images[i].size()), offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const TBytes& image : images) {
    out.insert(out.end(), image.begin(), image.end());
  }
  return out;
}

}  // namespace pkg::images
