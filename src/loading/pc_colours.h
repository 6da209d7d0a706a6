// SPDX-License-Identifier: MIT
// The colours of the PC's adapters, for the readers of pictures that name colours by the
// adapters' numbers or hold none: the 16 of the CGA, the 64 of the EGA, and the palette
// each mode starts with.
#pragma once

#include <cstdint>
#include <vector>

#include "loading/indexed_picture_type.h"

// A 6-bit component at 8 bits, so that the placement's division by 4 gives it back.
constexpr uint8_t EightBit(int sixBit) { return static_cast<uint8_t>((sixBit << 2) | (sixBit >> 4)); }

// One of the CGA's 16 colours (the text modes'), by its number; numbers above 15 wrap.
Rgb8 CgaColour(int number);
// One of the EGA's 64 colours, by the number its palette registers take (bits 0-2 blue,
// green and red at two thirds, bits 3-5 the same at one third); numbers above 63 wrap.
Rgb8 EgaColour(int number);

// The palette a mode of that many colours starts with: black and white (2), the CGA's
// cyan, magenta and white on black (4), the EGA's 16, the VGA's 256.
std::vector<Rgb8> ModeDefaultPalette(int colours);
