// SPDX-License-Identifier: MIT
// The screen modes: their numbers by name, and what each one shows and how its video
// memory is laid out. The numbers are the modes' own: files, the picture state and the
// screen give them as they are.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Each name says the adapter whose layout the mode has, then its pixels and colours.
namespace ScreenMode {
constexpr int16_t Text = 0;             // 80 x 25 cells of character and attribute
constexpr int16_t Cga320x200x4 = 1;     // 2 bits a pixel, interleaved rows
constexpr int16_t Cga640x200x2 = 2;     // 1 bit a pixel, interleaved rows
constexpr int16_t Ega320x200x16 = 7;    // four bit planes, 40 bytes a row
constexpr int16_t Ega640x200x16 = 8;    // four bit planes
constexpr int16_t Ega640x350x16 = 9;    // four bit planes
constexpr int16_t Vga640x480x2 = 11;    // one bit plane
constexpr int16_t Vga640x480x16 = 12;   // four bit planes
constexpr int16_t Vga320x200x256 = 13;  // one byte a pixel
}  // namespace ScreenMode

// How a mode lays its pixels or cells out in video memory.
enum class Layout {
    Text,       // B800h: character byte, attribute byte per cell
    Cga2,       // B800h: 2 bits a pixel, even rows from 0, odd rows from 2000h
    Cga1,       // B800h: 1 bit a pixel, same interleave
    Planar16,   // A000h: four bit planes, one bit a pixel in each
    Linear1,    // A000h: plane 0 only, 1 bit a pixel
    Linear256,  // A000h: plane 0 only, one byte a pixel
};

struct ModeInfo {
    int number;
    Layout layout;
    int width;  // pixels (cells in text mode)
    int height;
    int colours;
    int rowBytes;   // bytes from one pixel row to the next (cell row in text mode)
    int glyphRows;  // height of a character cell in pixels
    int textColumns;
    int textRows;
    int defaultText;  // text colour a mode switch selects
};

inline constexpr std::array<ModeInfo, 9> kModes = {{
    {ScreenMode::Text, Layout::Text, 80, 25, 16, 160, 16, 80, 25, 7},
    {ScreenMode::Cga320x200x4, Layout::Cga2, 320, 200, 4, 80, 8, 40, 25, 3},
    {ScreenMode::Cga640x200x2, Layout::Cga1, 640, 200, 2, 80, 8, 80, 25, 1},
    {ScreenMode::Ega320x200x16, Layout::Planar16, 320, 200, 16, 40, 8, 40, 25, 15},
    {ScreenMode::Ega640x200x16, Layout::Planar16, 640, 200, 16, 80, 8, 80, 25, 15},
    {ScreenMode::Ega640x350x16, Layout::Planar16, 640, 350, 16, 80, 14, 80, 25, 15},
    {ScreenMode::Vga640x480x2, Layout::Linear1, 640, 480, 2, 80, 16, 80, 30, 1},
    {ScreenMode::Vga640x480x16, Layout::Planar16, 640, 480, 16, 80, 16, 80, 30, 15},
    {ScreenMode::Vga320x200x256, Layout::Linear256, 320, 200, 256, 320, 8, 40, 25, 15},
}};

// The row of a mode; null for a number that is no mode.
constexpr const ModeInfo* findMode(int number) {
    for (const ModeInfo& m : kModes) {
        if (m.number == number) return &m;
    }
    return nullptr;
}

}  // namespace pc
