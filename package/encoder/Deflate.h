// Compression for the PNG images: a zlib stream holding one deflate block with the fixed Huffman
// codes and greedy LZ77 matches. Enough for the package's pictures, whose large previews repeat
// every pixel and every row, and deterministic byte for byte.
#pragma once

#include <span>

#include "package/encoder/Bytes.h"

namespace pkg::images {

// The raw deflate stream of `data` (one final block with the fixed codes).
TBytes Deflate(std::span<const uint8_t> data);
// `data` deflated inside a zlib wrapper (header, deflate stream, Adler-32 of `data`).
TBytes ZlibCompress(std::span<const uint8_t> data);

uint32_t Adler32(std::span<const uint8_t> data);

}  // namespace pkg::images
