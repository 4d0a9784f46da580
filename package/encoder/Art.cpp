// The reader of the package's picture and icon files, and the conversions the encoders share.
#include "package/encoder/Art.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace pkg::images {
namespace {

constexpr int kMaxSide = 1024;

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) {
      return words;
    }
    const size_t end = std::min(line.find_first_of(" \t", pos), line.size());
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
}

bool IsIgnorable(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  return words.empty() || words.front().front() == '#';
}

std::optional<int> ParseInt(std::string_view word) {
  int value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<TRgb> ParseHexColour(std::string_view word) {
  if (word.size() != 6) {
    return std::nullopt;
  }
  unsigned value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  if (result.ec != std::errc() || result.ptr != word.data() + word.size()) {
    return std::nullopt;
  }
  return TRgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
              static_cast<uint8_t>(value)};
}

// Walks the lines of one file and turns every deviation into a message with its line number.
class ArtReader {
 public:
  ArtReader(std::string_view text, std::string source)
      : FLines(SplitLines(text)), FSource(std::move(source)) {}

  TArt Read() {
    const std::vector<std::string_view> kind = NextWords("the kind (gif, bitmap or icon)");
    TArt art;
    if (kind[0] == "icon" && kind.size() == 1) {
      art.Kind = TArtKind::Icon;
      art.Badge = ReadBadge();
    } else if ((kind[0] == "gif" || kind[0] == "bitmap") && kind.size() == 3) {
      art.Kind = kind[0] == "gif" ? TArtKind::Gif : TArtKind::Bitmap;
      art.Picture.Width = Side(kind[1], "width");
      art.Picture.Height = Side(kind[2], "height");
      ReadPicture(art.Kind, art.Picture);
    } else {
      Fail("expected \"gif W H\", \"bitmap W H\" or \"icon\"");
    }
    ExpectEnd();
    return art;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    std::ostringstream text;
    text << FSource << ":" << FLine << ": " << message;
    throw TArtError(text.str());
  }

  // The words of the next line that is neither blank nor a comment; nullopt at the end.
  std::optional<std::vector<std::string_view>> TryNextWords() {
    while (FNext < FLines.size()) {
      FLine = ++FNext;
      if (!IsIgnorable(FLines[FNext - 1])) {
        return SplitWords(FLines[FNext - 1]);
      }
    }
    return std::nullopt;
  }

  std::vector<std::string_view> NextWords(const char* expected) {
    std::optional<std::vector<std::string_view>> words = TryNextWords();
    if (!words) {
      Fail(std::string("the file ends where ") + expected + " was expected");
    }
    return *std::move(words);
  }

  void ExpectEnd() {
    if (TryNextWords()) {
      Fail("unexpected text after the end of the picture");
    }
  }

  int Side(std::string_view word, const char* what) const {
    const std::optional<int> value = ParseInt(word);
    if (!value || *value < 1 || *value > kMaxSide) {
      Fail(std::string("the ") + what + " must be a number from 1 to " + std::to_string(kMaxSide));
    }
    return *value;
  }

  TRgb Colour(std::string_view word) const {
    const std::optional<TRgb> colour = ParseHexColour(word);
    if (!colour) {
      // Built by appending: g++ 12 -O3 misreads `"..." + std::string(...)` as an overlapping copy.
      std::string message = "\"";
      message.append(word).append("\" is not a colour of six hexadecimal digits (RRGGBB)");
      Fail(message);
    }
    return *colour;
  }

  void ReadPicture(TArtKind kind, TIndexedPicture& picture) {
    std::map<char, uint8_t> indexOf;
    std::optional<char> transparent;
    while (true) {
      const std::vector<std::string_view> words = NextWords("the palette or \"grid\"");
      if (words[0] == "grid" && words.size() == 1) {
        break;
      }
      if (words[0] == "transparent") {
        if (kind != TArtKind::Gif) {
          Fail("only gif pictures have a transparent colour");
        }
        if (words.size() != 2 || words[1].size() != 1 || transparent) {
          Fail("expected one \"transparent C\" line with a single character");
        }
        transparent = words[1][0];
      } else {
        AddColour(words, picture, indexOf);
      }
    }
    if (kind == TArtKind::Gif) {
      if (!transparent) {
        Fail("a gif picture needs a \"transparent C\" line before the grid");
      }
      const auto found = indexOf.find(*transparent);
      if (found == indexOf.end()) {
        Fail(std::string("the transparent character '") + *transparent + "' has no colour");
      }
      picture.Transparent = found->second;
    }
    ReadGrid(picture, indexOf);
  }

  // One byte names a colour, so a picture cannot name more than a GIF or bitmap table holds.
  void AddColour(const std::vector<std::string_view>& words, TIndexedPicture& picture,
                 std::map<char, uint8_t>& indexOf) const {
    if (words.size() < 2 || words[0].size() != 1) {
      Fail("expected a palette line \"C RRGGBB name\" or \"grid\"");
    }
    const char symbol = words[0][0];
    if (indexOf.count(symbol) != 0) {
      Fail(std::string("the character '") + symbol + "' has a colour already");
    }
    indexOf[symbol] = static_cast<uint8_t>(picture.Palette.size());
    picture.Palette.push_back(Colour(words[1]));
  }

  void ReadGrid(TIndexedPicture& picture, const std::map<char, uint8_t>& indexOf) {
    picture.Pixels.reserve(static_cast<size_t>(picture.Width * picture.Height));
    for (int y = 0; y < picture.Height; ++y) {
      if (FNext == FLines.size()) {
        Fail("the grid has " + std::to_string(y) + " rows; " + std::to_string(picture.Height) +
             " expected");
      }
      FLine = ++FNext;
      const std::string_view row = FLines[FNext - 1];
      if (row.size() != static_cast<size_t>(picture.Width)) {
        Fail("the row has " + std::to_string(row.size()) + " characters; " +
             std::to_string(picture.Width) + " expected");
      }
      for (const char symbol : row) {
        const auto found = indexOf.find(symbol);
        if (found == indexOf.end()) {
          Fail(std::string("the character '") + symbol + "' is not in the palette");
        }
        picture.Pixels.push_back(found->second);
      }
    }
  }

  TBadge ReadBadge() {
    TBadge badge;
    bool fill = false;
    bool rim = false;
    bool shine = false;
    while (const std::optional<std::vector<std::string_view>> line = TryNextWords()) {
      const std::vector<std::string_view>& words = *line;
      if (words[0] == "sizes" && badge.Sizes.empty()) {
        badge.Sizes = IconSizes(words);
      } else if (words[0] == "png" && badge.PngSizes.empty()) {
        badge.PngSizes = IconSizes(words);
      } else if (words[0] == "fill" && !fill && words.size() == 2) {
        badge.Fill = Colour(words[1]);
        fill = true;
      } else if (words[0] == "rim" && !rim && words.size() == 3) {
        badge.Rim = Colour(words[1]);
        badge.RimPercent = Percent(words[2]);
        rim = true;
      } else if (words[0] == "shine" && !shine && words.size() == 2) {
        badge.Shine = Colour(words[1]);
        shine = true;
      } else {
        Fail(
            "expected one each of \"sizes N...\", \"png N...\", \"fill RRGGBB\", "
            "\"rim RRGGBB percent\" and \"shine RRGGBB\"");
      }
    }
    if (badge.Sizes.empty() || !fill || !rim || !shine) {
      Fail("an icon needs its \"sizes\", \"fill\", \"rim\" and \"shine\" lines");
    }
    for (const int size : badge.PngSizes) {
      if (std::find(badge.Sizes.begin(), badge.Sizes.end(), size) == badge.Sizes.end()) {
        Fail("the png size " + std::to_string(size) + " is not one of the icon's sizes");
      }
    }
    return badge;
  }

  int Percent(std::string_view word) const {
    const std::optional<int> percent = ParseInt(word);
    if (!percent || *percent < 0 || *percent > 100) {
      Fail("the rim's width is a percentage from 0 to 100");
    }
    return *percent;
  }

  std::vector<int> IconSizes(const std::vector<std::string_view>& words) const {
    std::vector<int> sizes;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::optional<int> size = ParseInt(words[i]);
      if (!size || *size < 1 || *size > 256) {
        Fail("an icon size is a number from 1 to 256");
      }
      if (std::find(sizes.begin(), sizes.end(), *size) != sizes.end()) {
        Fail("the size " + std::to_string(*size) + " is given twice");
      }
      sizes.push_back(*size);
    }
    if (sizes.empty()) {
      Fail("expected at least one size");
    }
    return sizes;
  }

  std::vector<std::string_view> FLines;
  std::string FSource;
  size_t FNext = 0;  // index of the next line to read
  size_t FLine = 0;  // number of the line read last, from 1
};

}  // namespace

bool TBadge::StoresAsPng(int size) const {
  return std::find(PngSizes.begin(), PngSizes.end(), size) != PngSizes.end();
}

TArt ParseArt(std::string_view text, const std::string& sourceName) {
  return ArtReader(text, sourceName).Read();
}

TArt ReadArtFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw TArtError(path + ": cannot be read");
  }
  std::ostringstream text;
  text << file.rdbuf();
  return ParseArt(text.str(), path);
}

TRgbaPicture ToRgba(const TIndexedPicture& picture) {
  TRgbaPicture out{picture.Width, picture.Height, {}};
  out.Pixels.reserve(picture.Pixels.size());
  for (const uint8_t index : picture.Pixels) {
    const TRgb& colour = picture.Palette[index];
    const bool clear = picture.Transparent && *picture.Transparent == index;
    out.Pixels.push_back({colour.R, colour.G, colour.B, static_cast<uint8_t>(clear ? 0 : 255)});
  }
  return out;
}

TRgbaPicture Enlarge(const TRgbaPicture& picture, int factor) {
  TRgbaPicture out{picture.Width * factor, picture.Height * factor, {}};
  out.Pixels.reserve(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height));
  for (int y = 0; y < out.Height; ++y) {
    for (int x = 0; x < out.Width; ++x) {
      out.Pixels.push_back(picture.At(x / factor, y / factor));
    }
  }
  return out;
}

}  // namespace pkg::images
