// SPDX-License-Identifier: MIT
// An indexed image and its PNG file: the fewest bits a pixel its palette needs, the pixel
// aspect in pHYs, compression tuned for flat pixel art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontends/common/indexed_image.h"

namespace pc {

// A pixel's shape on a 4:3 screen of width x height pixels, reduced: 5:6 for 320x200,
// 5:12 for 640x200, 35:48 for 640x350, 1:1 for 640x480.
void pixelAspect(int width, int height, uint32_t& aspectWidth, uint32_t& aspectHeight);

// Written through a file beside the target that is renamed over it when complete, so
// that no half-written file ever has the name. An error text, empty on success.
std::string writeIndexedPng(const IndexedImage& image, const std::string& path);
// The same, from rows already packed at the depth its palette takes (pngBitDepth of its
// entries), the bits past the last pixel 0; the image's pixels are not read.
std::string writePackedPng(const IndexedImage& image, const std::vector<std::vector<uint8_t>>& rows,
                           const std::string& path);
// The bits a pixel of a PNG of that many colours: 1, 2, 4 or 8.
int pngBitDepth(size_t colours);

}  // namespace pc
