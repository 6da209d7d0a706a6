// SPDX-License-Identifier: MIT
// Pixel access in screen coordinates, shared by drawing, text output and scrolling.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace pc {

// The eight pixels of a plane byte, each its bit in its nibble of a 4-bit row, the first
// pixel highest, in memory order (little-endian machines): the four planes' entries
// shifted and joined make the row's four bytes.
inline constexpr std::array<uint32_t, 256> kPlaneNibbles = [] {
    std::array<uint32_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        std::array<uint8_t, 4> bytes{};
        for (unsigned i = 0; i < 8; ++i) {
            unsigned bit = (v >> (7 - i)) & 1;
            bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] | (bit << (i % 2 == 0 ? 4 : 0)));
        }
        t[v] = std::bit_cast<uint32_t>(bytes);
    }
    return t;
}();

// A plane word's eight 16-colour pixels as the four bytes of a 4-bit row.
inline uint32_t planeNibbles(uint32_t word) {
    return kPlaneNibbles[word & 0xFF] | kPlaneNibbles[(word >> 8) & 0xFF] << 1 |
           kPlaneNibbles[(word >> 16) & 0xFF] << 2 | kPlaneNibbles[word >> 24] << 3;
}

// (x, y) on the screen of a graphics mode, colour already within the mode's colours.
void plotPixel(int x, int y, int colour);
// `count` colours from (x, y) rightwards, every one on the screen; a colour above the
// mode's highest is drawn as the highest, as plotPixel's callers clamp it.
void plotRow(int x, int y, const uint8_t* colours, int count);
int readPixel(int x, int y);
// `count` colours from (x, y) rightwards, every one on the screen.
void readRow(int x, int y, uint8_t* colours, int count);
// Fills the rectangle, clipped to the screen.
void fillPixels(int x1, int y1, int x2, int y2, int colour);
// Every pixel of the screen to colour 0.
void clearPixels();
// Moves pixel rows up by `rows`, the rows freed at the bottom set to colour 0.
void scrollPixels(int rows);
// A colour as drawn: negative ones are refused by the callers.
int clampColour(int colour);
void dropWindow();
// The screen column and row of a logical point: through the logical window when one
// is set, else the point itself.
int windowX(int x);
int windowY(int y);

}  // namespace pc
