// SPDX-License-Identifier: MIT
// A colour of the picture's own palette moved onto the default palette.
#pragma once

#include <cstdint>

// The default-palette colour that stands for colour index c of the picture's palette;
// 0 for a value that is no palette index.
int16_t NearestDefaultColour(int16_t c);
