// SPDX-License-Identifier: MIT
// A sheet as a PNG file made on every core: a sheet of a thousand tiles is tens of
// millions of pixels, and one deflate stream would take longer than all the tiles did.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontends/common/rgb_image.h"

namespace sheet {

// An 8-bit RGB PNG: bands of rows filtered and deflated each on its own thread, the
// bands' streams joined into the one zlib stream of the file as parallel compressors
// join them (each band flushed to a byte boundary, their checksums combined). Empty
// when it cannot be made.
std::vector<uint8_t> sheetPngBytes(const pc::RgbImage& image, int threads);

}  // namespace sheet
