// SPDX-License-Identifier: MIT
// The picture the PNG, GIF and JPEG readers decode to: palette indices and the palette.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb8 {
    uint8_t red = 0, green = 0, blue = 0;
};

// A picture of palette indices, top row first, width * height bytes, with a palette of at
// most 256 entries (an index beyond it shows black).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb8> palette;
    std::vector<uint8_t> pixels;
    // A pixel's width over its height as the picture was drawn: square unless its file
    // says otherwise.
    double pixelAspect = 1.0;
};
