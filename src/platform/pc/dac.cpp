// SPDX-License-Identifier: MIT
// Palette defaults of each mode and the palette calls.
#include "platform/pc/dac.h"

#include "platform/pc/machine_state.h"
#include "platform/platform.h"

namespace pc {
namespace {

constexpr Palette buildVgaPalette() {
    Palette p{};
    constexpr uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    for (size_t i = 0; i < 16; ++i) p[i] = {ega[i][0], ega[i][1], ega[i][2]};
    constexpr uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (size_t i = 0; i < 16; ++i) p[16 + i] = {greys[i], greys[i], greys[i]};
    // Nine blocks of 24 hues: three saturations at each of three brightnesses. Each block
    // walks the colour circle blue, magenta, red, yellow, green, cyan and back to blue,
    // one component moving between the block's low and high level at a time.
    constexpr uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28},
        {20, 22, 24, 26, 28}, {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    for (size_t block = 0; block < 9; ++block) {
        const uint8_t* l = levels[block];
        for (size_t k = 0; k < 24; ++k) {
            size_t step = k % 4;  // position within one sixth of the circle
            uint8_t rising = l[step], falling = l[4 - step];
            uint8_t r = 0, g = 0, b = 0;
            switch (k / 4) {
                case 0: r = rising, g = l[0], b = l[4]; break;
                case 1: r = l[4], g = l[0], b = falling; break;
                case 2: r = l[4], g = rising, b = l[0]; break;
                case 3: r = falling, g = l[4], b = l[0]; break;
                case 4: r = l[0], g = l[4], b = rising; break;
                default: r = l[0], g = falling, b = l[4]; break;
            }
            p[32 + 24 * block + k] = {r, g, b};
        }
    }
    return p;  // 248-255 stay black
}

constexpr Palette kVga = buildVgaPalette();

constexpr Palette firstEntries(std::initializer_list<size_t> indices) {
    Palette p{};
    size_t i = 0;
    for (size_t index : indices) p[i++] = kVga[index];
    return p;
}

constexpr Palette kEga = firstEntries({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
constexpr Palette kCga4 = firstEntries({0, 11, 13, 15});  // black, light cyan, light magenta, white
constexpr Palette kMono = firstEntries({0, 15});

}  // namespace

const Palette& defaultVgaPalette() { return kVga; }

void loadDefaultPalette(const ModeInfo& info) {
    Palette& shownPalette = machineState().shownPalette;
    switch (info.colours) {
        case 256: shownPalette = kVga; break;
        case 4: shownPalette = kCga4; break;
        case 2: shownPalette = kMono; break;
        default: shownPalette = kEga; break;
    }
}

// value = blue * 65536 + green * 256 + red.
void setPaletteEntry(int index, long value) {
    Palette& shownPalette = machineState().shownPalette;
    if (index < 0 || index >= mode().colours || value < 0) return raiseError(DosError::IllegalFunctionCall);
    long red = value & 0xFF, green = (value >> 8) & 0xFF, blue = value >> 16;
    if (red > 63 || green > 63 || blue > 63) return raiseError(DosError::IllegalFunctionCall);
    shownPalette[static_cast<size_t>(index)] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                                static_cast<uint8_t>(blue)};
}

long paletteEntry(int index) {
    Palette& shownPalette = machineState().shownPalette;
    if (index < 0 || index >= mode().colours) {
        raiseError(DosError::IllegalFunctionCall);
        return 0;
    }
    const Rgb6& c = shownPalette[static_cast<size_t>(index)];
    return c.blue * 65536L + c.green * 256L + c.red;
}

void restorePalette() { loadDefaultPalette(mode()); }

}  // namespace pc
