// SPDX-License-Identifier: MIT
// Where the PC's picture goes in the window, and what a text screen looks like at a
// moment of its blink: the arithmetic of the window, kept apart from SDL.
#pragma once

#include <string>
#include <string_view>

#include "platform/frontend.h"
#include "platform/frontends/common/screenshot.h"

namespace pc::window {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
};

// The picture of an imageWidth-wide image in an output of this size: always the 4:3
// shape of a monitor, as wide as the largest whole multiple of the image's width that
// fits (the height then stretched to 4:3), centred; the rest stays black. An output
// smaller than the image gets the largest 4:3 rectangle that fits, and so does an image
// whose width is neither a multiple nor a whole part of 640 (the 720-dot text screen).
Rect pictureRect(int outputWidth, int outputHeight, int imageWidth);

// The window's title: the program and what it shows. A picture: the file last read
// and the screen, "qel - C:\PICS\CAT.PCX (640 x 480, 16 colours)"; a text screen: the
// folder of the last listing (the browser's), "qel - C:\PICS\".
std::string windowTitle(const Frame& frame, std::string_view fileRead, std::string_view listing);

// The largest 4:3 rectangle in an output of this size, centred.
Rect fitRect(int outputWidth, int outputHeight);

// How many times each image row is repeated before the picture is smoothed to its
// height: the least whole number that reaches it (1 when the image is taller).
int rowRepeat(int pictureHeight, int imageHeight);

// The first window: the largest whole multiple of 640x480 within about nine tenths of
// the desktop (at least 640x480).
Rect initialWindowSize(int desktopWidth, int desktopHeight);

// The blink: characters with attribute bit 7 (when it means blink) toggle every
// quarter second, about as on the real adapter. The cursor keeps the same beat (the
// adapter's is twice as fast), so that a waiting text screen is drawn only four times
// a second.
constexpr double kBlinkHalfPeriod = 0.25;
constexpr double kCursorHalfPeriod = 0.25;

// True when the frame looks different at different moments of the blink.
bool blinks(const Frame& frame);

// Over a text image drawn by renderFrame: hides the blinking characters (hidden is
// their off phase) and draws the cursor as an underline in its cell's foreground.
void drawBlink(const Frame& frame, RgbImage& image, bool hidden, bool cursorShown);

}  // namespace pc::window
