// SPDX-License-Identifier: MIT
#include "loading/palette_tables.h"

#include "platform/platform.h"
#include "state/state.h"

namespace {

// The VGA default palette: the 16 EGA colours, 16 greys, then nine blocks of 24 that go
// round the colour circle over five levels each, and 8 blacks.
constexpr std::array<PaletteColour, 256> BuildDefaultPalette() {
    std::array<PaletteColour, 256> p{};
    // Components run from 0 to 63. Entry 6 is brown, with green at 21, where the pattern of the
    // other dark colours would give 42.
    constexpr int16_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (size_t i = 0; i < 16; ++i) p[i] = {ega[i][0], ega[i][1], ega[i][2]};
    constexpr int16_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (size_t i = 0; i < 16; ++i) p[16 + i] = {greys[i], greys[i], greys[i]};
    // Each row of three shares a top level (63, 28, then 16), so the blocks darken by threes;
    // within a row the lowest level rises towards the top, which makes the colours paler.
    constexpr int16_t levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // Level numbers of red, green and blue for entry k of a block.
    constexpr int8_t circle[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                      {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                      {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                      {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    // Block 1, k = 1 fills entry 32 + 24 + 1 = 57: circle gives levels 1, 0, 4, which in row 1 are
    // red 39, green 31, blue 63.
    for (size_t block = 0; block < 9; ++block) {
        for (size_t k = 0; k < 24; ++k) {
            const int16_t* l = levels[block];
            p[32 + block * 24 + k] = {l[circle[k][0]], l[circle[k][1]], l[circle[k][2]]};
        }
    }
    // The blocks end at 32 + 9 * 24 = 248, so these eight complete the 256.
    for (size_t i = 248; i < 256; ++i) p[i] = {0, 0, 0};
    return p;
}

}  // namespace

// Built from constants alone, so it is ready before any dynamic initialiser runs. The extern
// declaration in the header gives this const array its external linkage.
const std::array<PaletteColour, 256> DefaultVgaPalette = BuildDefaultPalette();

void SetPictureLimits(int16_t mode) {
    PictureState& pic = state.picture;
    // Limits are inclusive: a 320 by 200 row with 256 colours gives 319, 199 and 255.
    if (const pc::ModeInfo* row = pc::findMode(mode)) {
        pic.maxX = static_cast<int16_t>(row->width - 1);
        pic.maxY = static_cast<int16_t>(row->height - 1);
        pic.maxColour = static_cast<int16_t>(row->colours - 1);
    } else {
        // For a mode with no row, maxX and maxY keep their earlier values.
        pic.maxColour = 0;
    }
    pic.minX = 0;
    pic.minY = 0;
}

void SetScreenDimensions(int16_t mode) {
    PictureState& pic = state.picture;
    if (const pc::ModeInfo* row = pc::findMode(mode)) {
        pic.screenWidth = static_cast<int16_t>(row->width);
        pic.screenHeight = static_cast<int16_t>(row->height);
        // A count, one more than the maxColour that SetPictureLimits stores.
        pic.screenColours = static_cast<int16_t>(row->colours);
    } else {
        // Zero marks a mode with no row; the width and height stay as they were.
        pic.screenColours = 0;
    }
}

void StartPicture(int16_t mode) {
    pc::setScreenMode(mode);
    state.picture.screenMode = mode;
    SetScreenDimensions(mode);
}
