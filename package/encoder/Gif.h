// GIF89a encoding of the package's browser pictures: one frame, not interlaced, the picture's
// palette as a 256-entry global colour table, the transparent index in a graphic control
// extension, and the pixels compressed with LZW.
#pragma once

#include "package/encoder/Art.h"
#include "package/encoder/Bytes.h"

namespace pkg::images {

// Raises TArtError for a picture without a transparent index or with more than 256 colours,
// or one larger than a GIF can say (65,535 pixels a side).
TBytes EncodeGif(const TIndexedPicture& picture);

// The LZW code stream of `indices` (each below 2^minCodeSize) as GIF packs it: variable-width
// codes from minCodeSize + 1 bits up to 12, least significant bit first, starting with a clear
// code, with a clear code whenever the table is full, and ending with the end code. Not yet cut
// into sub-blocks.
TBytes CompressLzw(const std::vector<uint8_t>& indices, int minCodeSize);

}  // namespace pkg::images
