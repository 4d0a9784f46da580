// The package icon: the badge drawn at each of its sizes, and the icon group that holds the
// images (a directory of entries, then each image: a 32-bit bitmap, or a PNG where the badge asks
// for one).
#pragma once

#include "package/encoder/Art.h"
#include "package/encoder/Bytes.h"

namespace pkg::images {

// The badge at `size` by `size` pixels: a disc with a darker rim and a highlight at its upper
// left, its edge smoothed by coverage (8 by 8 samples a pixel), transparent around it. Integer
// arithmetic only, so every machine draws the same bytes.
TRgbaPicture RenderBadge(const TBadge& badge, int size);

// The icon group of the badge's sizes in their order.
TBytes EncodeIcon(const TBadge& badge);

}  // namespace pkg::images
