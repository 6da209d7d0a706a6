// SPDX-License-Identifier: MIT
// A frame of the PC screen as an 8-bit RGB image, and that image as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace pc {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel
};

// 6-bit DAC component to 8 bits, so that 0 stays 0 and 63 becomes 255.
constexpr uint8_t widen6(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Graphics modes at their own resolution; text mode as 8x16 cells (80x25 gives 640x400).
// Blinking cells are drawn in their visible phase; the cursor is not drawn (a front-end
// that shows one draws it over the image). Reuses the image's buffer, so a front-end
// rendering every frame allocates nothing after the first.
void renderFrame(const Frame& frame, RgbImage& image);
RgbImage renderFrame(const Frame& frame);

// 8-bit RGB PNG. False when the file cannot be written.
bool writePng(const RgbImage& image, const std::string& path);

// The current screen (captureFrame, renderFrame) written as a PNG.
bool writeScreenPng(const std::string& path);

}  // namespace pc
