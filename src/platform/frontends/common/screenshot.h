// SPDX-License-Identifier: MIT
// A frame of the PC screen as an 8-bit RGB image, and that image as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/common/rgb_image.h"

namespace pc {

// 6-bit DAC component to 8 bits, so that 0 stays 0 and 63 becomes 255.
constexpr uint8_t widen6(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// A text cell as the VGA showed it: the 8x16 font and a ninth dot column, which
// repeats the eighth for the line-drawing characters (so that frames join up) and is
// background for the rest.
constexpr int kTextCellWidth = 9;
constexpr int kTextCellHeight = 16;
constexpr bool repeatsEighthDot(uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// Graphics modes at their own resolution; text mode as 9x16 cells (80x25 gives 720x400).
// Blinking cells are drawn in their visible phase; the cursor is not drawn (a front-end
// that shows one draws it over the image). Reuses the image's buffer, so a front-end
// rendering every frame allocates nothing after the first.
void renderFrame(const Frame& frame, RgbImage& image);
RgbImage renderFrame(const Frame& frame);
// A text frame as renderFrame draws it, each pixel the number of its colour (0-15) in
// place of the colour.
void renderTextColours(const Frame& frame, int& width, int& height, std::vector<uint8_t>& pixels);

// 8-bit RGB PNG. False when the file cannot be written. With screenAspect, a pHYs
// chunk gives the pixels the shape they have on the PC's 4:3 screen (320x200 pixels
// are taller than wide), so that viewers that honour it show the picture as the PC did.
bool writePng(const RgbImage& image, const std::string& path, bool screenAspect = false);

// The machine's screen (captureFrame, renderFrame) written as a PNG at its own pixels,
// their aspect recorded.
bool writeScreenPng(Machine& machine, const std::string& path);

// The image as a 4:3 monitor shows it: as wide as the least whole multiple of its
// width that reaches 640, three quarters of that high, scaled sharp.
RgbImage fourThirds(const RgbImage& image);

// The screenshot key: the machine's screen as the user sees it (4:3), written in the
// current folder as qel-YYYYMMDD-HHMMSS.png (-2, -3, ... when that name is taken) at
// this local time (see Frontend::localSeconds). The name, or empty when it cannot be
// written.
std::string saveScreenshot(Machine& machine, double localSeconds);

}  // namespace pc
