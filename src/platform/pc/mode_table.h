// SPDX-License-Identifier: MIT
// The screen modes, the memory layout each one uses, and the mode in force.
#pragma once

#include <array>

namespace pc {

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
    {0, Layout::Text, 80, 25, 16, 160, 16, 80, 25, 7},
    {1, Layout::Cga2, 320, 200, 4, 80, 8, 40, 25, 3},
    {2, Layout::Cga1, 640, 200, 2, 80, 8, 80, 25, 1},
    {7, Layout::Planar16, 320, 200, 16, 40, 8, 40, 25, 15},
    {8, Layout::Planar16, 640, 200, 16, 80, 8, 80, 25, 15},
    {9, Layout::Planar16, 640, 350, 16, 80, 14, 80, 25, 15},
    {11, Layout::Linear1, 640, 480, 2, 80, 16, 80, 30, 1},
    {12, Layout::Planar16, 640, 480, 16, 80, 16, 80, 30, 15},
    {13, Layout::Linear256, 320, 200, 256, 320, 8, 40, 25, 15},
}};

constexpr int kMaxTextColumns = 80;
constexpr int kMaxTextRows = 30;

}  // namespace pc
