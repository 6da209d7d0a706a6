// SPDX-License-Identifier: MIT
// Reading the emulated text screen back in tests: characters through the text grid,
// colours from the attribute bytes of text-mode video memory.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// Row r (1-based) of the text grid, textColumns() characters.
std::string ScreenRow(int row);
// length characters from (row, column), 1-based; cut at the end of the row.
std::string ScreenText(int row, int column, int length);

// The attribute byte of text cell (row, column), 1-based, in screen mode 0.
uint8_t Attribute(int row, int column);

// The text colours of a cell in mode 0. The background reads bit 7 as the bright
// background that the program's light backgrounds switch on.
struct TextColours {
    int foreground = 0;
    int background = 0;
    bool operator==(const TextColours&) const = default;
};
TextColours ColoursAt(int row, int column);

}  // namespace testing_support
