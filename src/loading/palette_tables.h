// SPDX-License-Identifier: MIT
// Fixed knowledge the loaders and writers share: the default 256-colour palette, and the
// picture limits and screen dimensions of each screen mode (pc::kModes).
#pragma once

#include <array>
#include <cstdint>

struct PaletteColour {
    int16_t red, green, blue;  // 6-bit components
};

extern const std::array<PaletteColour, 256> DefaultVgaPalette;

// maxX, maxY, maxColour of the mode's full screen, and minX = minY = 0.
void SetPictureLimits(int16_t mode);
// screenWidth, screenHeight, screenColours of the mode.
void SetScreenDimensions(int16_t mode);
// A picture begins: the screen switched to the mode, and the picture state given the
// mode and its screen dimensions. The picture's own limits are the reader's to set.
void StartPicture(int16_t mode);
