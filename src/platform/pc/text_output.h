// SPDX-License-Identifier: MIT
// The text cursor and colours, shared by the keyboard's line editor and the frame.
#pragma once

#include <cstdint>

#include "platform/pc/mode_table.h"

namespace pc {

struct TextCursor {
    int row = 1;  // 1-based
    int column = 1;
    bool wrapped = false;  // the last character filled a row's last column
    int foreground = 7;
    int background = 0;
    bool blinkEnabled = true;  // attribute bit 7 blinks; off: bright background
};
extern TextCursor cursor;

void resetText(const ModeInfo& info);
// A character into a cell (1-based), the cursor left where it is.
void writeCell(int row, int column, uint8_t character);
void scrollText();

}  // namespace pc
