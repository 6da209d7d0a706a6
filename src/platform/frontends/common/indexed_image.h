// SPDX-License-Identifier: MIT
// An indexed image, as the PNG writers take it.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// One byte a pixel, and the colours of its indices (8-bit RGB).
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;  // 3 bytes an entry; at most 256 entries
    // How wide a pixel is against its height, as a CRT showed it (320x200: 5 to 6).
    uint32_t aspectWidth = 1;
    uint32_t aspectHeight = 1;
};

}  // namespace pc
