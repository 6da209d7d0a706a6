// SPDX-License-Identifier: MIT
#include "support/screen.h"

#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"

namespace testing_support {

// Reads the screen back for tests, taking 1-based positions: ScreenText cuts its characters from
// ScreenRow, and ColoursAt splits the byte Attribute fetches from video memory.
std::string ScreenRow(int row) {
    std::vector<std::string> grid = pc::textGrid();
    if (row < 1 || row > static_cast<int>(grid.size())) return {};
    return grid[row - 1];
}

std::string ScreenText(int row, int column, int length) {
    std::string line = ScreenRow(row);
    if (column < 1 || column > static_cast<int>(line.size())) return {};
    return line.substr(column - 1, length);
}

uint8_t Attribute(int row, int column) {
    // Two bytes per cell, the attribute second: row 2, column 3 gives (80 + 2) * 2 + 1 = 165.
    uint32_t offset = static_cast<uint32_t>(((row - 1) * 80 + (column - 1)) * 2 + 1);
    return pc::peek(pc::kCgaSegment, offset);
}

TextColours ColoursAt(int row, int column) {
    uint8_t attribute = Attribute(row, column);
    // 0xE0 gives foreground 0 and background 6 + 8 = 14.
    return {attribute & 0x0F, ((attribute >> 4) & 0x07) | ((attribute & 0x80) ? 8 : 0)};
}

}  // namespace testing_support
