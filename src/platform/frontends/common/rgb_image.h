// SPDX-License-Identifier: MIT
// An 8-bit RGB image: what the screen's frames become and what scalers work on.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel
};

}  // namespace pc
