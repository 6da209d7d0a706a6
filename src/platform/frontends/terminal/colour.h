// SPDX-License-Identifier: MIT
// Colours as the terminal takes them: 8-bit components, or the nearest of xterm's
// 256-colour palette, or of the 16 ANSI colours, where that is all the terminal has.
#pragma once

#include <cstdint>

#include "platform/frontend.h"

namespace pc::term {

struct Rgb8 {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb8&) const = default;
};

// 6-bit DAC components widened so that 63 becomes 255.
Rgb8 toRgb8(Rgb6 colour);

// The nearest entry of the 6x6x6 cube and grey ramp (16-255). Entries 0-15 are left
// out: terminals let the user's theme change them.
int nearestXterm256(Rgb8 colour);

// The nearest of the 16 ANSI colours (0-7 normal, 8-15 bright, in ANSI order: black,
// red, green, yellow, blue, magenta, cyan, white), taken as the PC's own 16 colours,
// so that the PC's default text colours come out as themselves.
int nearestAnsi16(Rgb8 colour);

}  // namespace pc::term
