// PNG encoding of true-colour pictures with alpha: the 256-pixel image of the package icon and
// the enlarged previews that let a person look at every picture.
#pragma once

#include <span>

#include "package/encoder/Art.h"
#include "package/encoder/Bytes.h"

namespace pkg::images {

// An 8-bit RGBA, non-interlaced PNG: signature, IHDR, one IDAT, IEND.
TBytes EncodePng(const TRgbaPicture& picture);

// The CRC-32 that PNG chunks carry (the polynomial of ISO 3309).
uint32_t Crc32(std::span<const uint8_t> data);

}  // namespace pkg::images
