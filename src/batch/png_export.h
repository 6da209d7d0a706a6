// SPDX-License-Identifier: MIT
// The picture on the screen as a PNG file: its rectangle, in its shown colours, at its
// own resolution, with the pixel aspect of its mode recorded (or stretched to 4:3).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/common/indexed_png.h"

namespace batch {

using pc::IndexedImage;

// The rectangle (inclusive, clipped to the screen) of a frame as an indexed image.
// Text mode is the whole screen in 8x16 cells. False when nothing of it is on the screen.
bool pictureImage(const pc::Frame& frame, int minX, int minY, int maxX, int maxY, IndexedImage& image);

// The same rectangle of the current screen, whose frame `facts` are (captureFrame without
// its content), as rows packed for the PNG (writePackedPng): read straight from the
// screen where its left edge is on a whole byte. False elsewhere, and in text mode;
// pictureImage then does it.
bool packedPicture(const pc::Frame& facts, int minX, int minY, int maxX, int maxY, IndexedImage& image,
                   std::vector<std::vector<uint8_t>>& rows);

// Rows repeated so that the picture has the proportions a 4:3 screen gave it; the
// pixels are then square.
IndexedImage stretchToFourThirds(const IndexedImage& image, int screenWidth, int screenHeight);

}  // namespace batch
