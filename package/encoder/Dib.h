// Device-independent bitmaps as a module's resources hold them: a 40-byte information header, the
// colour table and the rows from bottom to top, with no file header in front.
#pragma once

#include "package/encoder/Art.h"
#include "package/encoder/Bytes.h"

namespace pkg::images {

// An 8-bit bitmap with a 256-entry colour table (unused entries black), uncompressed. Raises
// TArtError for more than 256 colours.
TBytes EncodePaletteBitmap(const TIndexedPicture& picture);

// An icon image: a 32-bit bitmap of twice the picture's height (colour rows, then the 1-bit mask
// rows that mark fully transparent pixels), as an icon group stores its uncompressed images.
TBytes EncodeIconBitmap(const TRgbaPicture& picture);

}  // namespace pkg::images
