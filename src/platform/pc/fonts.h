// SPDX-License-Identifier: MIT
// The CP437 glyphs of the three character cells of the PC's video modes: one byte a
// glyph row, most significant bit leftmost.
#pragma once

#include <cstdint>

namespace pc {

extern const uint8_t kFont8x8[256][8];    // 200-line modes
extern const uint8_t kFont8x14[256][14];  // mode 9
extern const uint8_t kFont8x16[256][16];  // modes 11 and 12, text mode on a real screen

}  // namespace pc
