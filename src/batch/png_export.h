// SPDX-License-Identifier: MIT
// The picture on the screen as a PNG file: its rectangle, in its shown colours, at its
// own resolution, with the pixel aspect of its mode recorded (or stretched to 4:3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace batch {

// An indexed image, one byte a pixel, and the colours of its indices (8-bit RGB).
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;  // 3 bytes an entry; at most 256 entries
    // How wide a pixel is against its height, as a CRT showed it (320x200: 5 to 6).
    uint32_t aspectWidth = 1;
    uint32_t aspectHeight = 1;
};

// A pixel's shape on a 4:3 screen of width x height pixels, reduced: 5:6 for 320x200,
// 5:12 for 640x200, 35:48 for 640x350, 1:1 for 640x480.
void pixelAspect(int width, int height, uint32_t& aspectWidth, uint32_t& aspectHeight);

// The rectangle (inclusive, clipped to the screen) of a frame as an indexed image.
// Text mode is the whole screen in 8x16 cells. False when nothing of it is on the screen.
bool pictureImage(const pc::Frame& frame, int minX, int minY, int maxX, int maxY, IndexedImage& image);

// Rows repeated so that the picture has the proportions a 4:3 screen gave it; the
// pixels are then square.
IndexedImage stretchToFourThirds(const IndexedImage& image, int screenWidth, int screenHeight);

// Written with the fewest bits a pixel its palette needs, through a file beside the
// target that is renamed over it when complete. An error text, empty on success.
std::string writeIndexedPng(const IndexedImage& image, const std::string& path);

}  // namespace batch
