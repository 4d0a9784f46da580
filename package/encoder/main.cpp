// The package's picture tool, run by the build and by hand:
//
//   package_images encode <picture file> <output>
//       writes the resource for the picture: a GIF, an 8-bit bitmap or the icon group
//   package_images preview <folder> <picture file>...
//       writes every picture enlarged 8 times as <name>.png into the folder (the icon as
//       <name>-<size>.png, one file per image) for a person to look at
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "package/encoder/Art.h"
#include "package/encoder/Dib.h"
#include "package/encoder/Gif.h"
#include "package/encoder/Icon.h"
#include "package/encoder/Png.h"

namespace {

using namespace pkg::images;

constexpr int kPreviewFactor = 8;

class ToolError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Through a temporary file, so that a failed run leaves no half-written output behind for the
// build to take as done.
void WriteFile(const std::filesystem::path& path, const TBytes& bytes) {
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      throw ToolError(path.string() + ": cannot be written");
    }
  }
  std::filesystem::rename(partial, path);
}

TBytes EncodeResource(const TArt& art) {
  switch (art.Kind) {
    case TArtKind::Gif:
      return EncodeGif(art.Picture);
    case TArtKind::Bitmap:
      return EncodePaletteBitmap(art.Picture);
    case TArtKind::Icon:
      return EncodeIcon(art.Badge);
  }
  throw ToolError("unknown kind of picture");
}

void WritePreviews(const std::filesystem::path& folder, const std::filesystem::path& source) {
  const TArt art = ReadArtFile(source.string());
  const std::string stem = source.stem().string();
  if (art.Kind != TArtKind::Icon) {
    WriteFile(folder / (stem + ".png"), EncodePng(Enlarge(ToRgba(art.Picture), kPreviewFactor)));
    return;
  }
  for (const int size : art.Badge.Sizes) {
    WriteFile(folder / (stem + "-" + std::to_string(size) + ".png"),
              EncodePng(Enlarge(RenderBadge(art.Badge, size), kPreviewFactor)));
  }
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "encode" && argc == 4) {
    WriteFile(argv[3], EncodeResource(ReadArtFile(argv[2])));
    return 0;
  }
  if (command == "preview" && argc >= 3) {
    std::filesystem::create_directories(argv[2]);
    for (int i = 3; i < argc; ++i) {
      WritePreviews(argv[2], argv[i]);
    }
    return 0;
  }
  std::cerr << "usage: package_images encode <picture file> <output>\n"
               "       package_images preview <folder> <picture file>...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "package_images: " << error.what() << "\n";
    return 1;
  }
}
