// SPDX-License-Identifier: MIT
#include "loading/pc_colours.h"

#include <algorithm>

#include "loading/palette_tables.h"

namespace {

// Turns the adapters' colour numbers into 8-bit RGB. CGA numbers and the default palettes index
// the VGA's default table, whose 6-bit components are widened here, while EGA colours are computed
// from their bits.
Rgb8 Default(size_t index) {
    const PaletteColour& c = DefaultVgaPalette[index];
    return {EightBit(c.red), EightBit(c.green), EightBit(c.blue)};
}

}  // namespace

// The default palette's first 16 entries are the CGA's colours.
Rgb8 CgaColour(int number) { return Default(static_cast<size_t>(number & 15)); }

Rgb8 EgaColour(int number) {
    auto level = [number](int high, int low) {
        // The high bit adds 170 and the low bit 85, so number 20 (bits 4 and 2) gives red 170,
        // green 85, blue 0: brown.
        return static_cast<uint8_t>(85 * (2 * ((number >> high) & 1) + ((number >> low) & 1)));
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

std::vector<Rgb8> ModeDefaultPalette(int colours) {
    switch (colours) {
        case 2: return {CgaColour(0), CgaColour(15)};
        case 4: return {CgaColour(0), CgaColour(11), CgaColour(13), CgaColour(15)};
        default: break;
    }
    // The clamp keeps the index passed to Default below 256; a negative count gives an empty
    // palette.
    std::vector<Rgb8> palette(static_cast<size_t>(std::clamp(colours, 0, 256)));
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = Default(i);
    return palette;
}
