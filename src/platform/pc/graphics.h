// SPDX-License-Identifier: MIT
// Pixel access in screen coordinates, shared by drawing, text output and scrolling.
#pragma once

#include <cstdint>

namespace pc {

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
