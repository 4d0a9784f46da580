// The package's pictures as they are kept in the repository: small text files that a person can
// read and edit. A picture file is a character grid with a palette, one character per colour; the
// package icon is described by its colours and sizes and drawn at each size. This header holds the
// in-memory pictures and the reader of those files.
//
// Picture file (GIF pictures and palette bitmaps):
//
//   # comment lines and blank lines are ignored before and after the grid
//   gif 16 16                 (or: bitmap 24 24) kind, width and height
//   transparent .             gif only: the character whose colour is the transparent one
//   . FF00FF background       one line per character: the character, RRGGBB, words that name it
//   k 202020 outline
//   grid                      then exactly `height` lines of exactly `width` declared characters
//
// Icon file:
//
//   icon
//   sizes 16 24 32 48 256     the images of the icon group, in this order
//   png 256                   the sizes stored as PNG; the others are uncompressed
//   fill D42A2A               the badge's colours: body, rim (with its width in percent of the
//   rim 8E1414 12             radius) and the highlight at its upper left
//   shine F4817A
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pkg::images {

struct TRgb {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

struct TRgba {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;  // straight (not premultiplied) alpha; 0 is fully transparent
  friend bool operator==(const TRgba&, const TRgba&) = default;
};

// A picture of palette indices, rows from top to bottom.
struct TIndexedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TRgb> Palette;    // at most 256 colours
  std::vector<uint8_t> Pixels;  // Width * Height indices into Palette
  std::optional<uint8_t> Transparent;

  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
};

// A true-colour picture with alpha, rows from top to bottom.
struct TRgbaPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TRgba> Pixels;

  const TRgba& At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
};

// The package icon: a round badge drawn at every size of the icon group.
struct TBadge {
  std::vector<int> Sizes;
  std::vector<int> PngSizes;
  TRgb Fill;
  TRgb Rim;
  int RimPercent = 0;
  TRgb Shine;

  bool StoresAsPng(int size) const;
};

enum class TArtKind { Gif, Bitmap, Icon };

struct TArt {
  TArtKind Kind = TArtKind::Gif;
  TIndexedPicture Picture;  // Gif and Bitmap
  TBadge Badge;             // Icon
};

// A picture file that does not follow the format; the message names the file and the line.
class TArtError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a picture or icon file's text; `sourceName` names it in messages. Raises TArtError.
TArt ParseArt(std::string_view text, const std::string& sourceName);
// Reads the file at `path`; raises TArtError also when it cannot be read.
TArt ReadArtFile(const std::string& path);

// The picture in true colour; the transparent index becomes alpha 0.
TRgbaPicture ToRgba(const TIndexedPicture& picture);
// Every pixel repeated `factor` times across and down.
TRgbaPicture Enlarge(const TRgbaPicture& picture, int factor);

}  // namespace pkg::images
