// SPDX-License-Identifier: MIT
#include "saving/nearest_default_colour.h"

#include <cstddef>

#include "state/state.h"

int16_t NearestDefaultColour(int16_t c) {
    if (c < 0 || c > 255) return 0;
    const PictureState& pic = state.picture;
    size_t i = static_cast<size_t>(c);
    // Bits 4 and 5 of each component: red into bits 0-1, green 2-3, blue 4-5.
    int code = ((pic.paletteRed[i] >> 4) & 3) | (((pic.paletteGreen[i] >> 4) & 3) << 2) |
               (((pic.paletteBlue[i] >> 4) & 3) << 4);
    return state.EgaToVgaMap[static_cast<size_t>(code)];
}
