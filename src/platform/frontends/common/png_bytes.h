// SPDX-License-Identifier: MIT
// An RGB image as the bytes of a PNG file: the encoding step of the screenshots, which a
// build may provide its own way.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontends/common/rgb_image.h"

namespace pc {

// The PNG file of an image, as bytes; empty when it cannot be made. With screenAspect, a
// pHYs chunk gives the pixels the shape they have on the PC's 4:3 screen.
std::vector<uint8_t> pngBytes(const RgbImage& image, bool screenAspect);

}  // namespace pc
