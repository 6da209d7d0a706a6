// SPDX-License-Identifier: MIT
// The text cursor and colours, shared by the keyboard's line editor and the frame.
#pragma once

#include <cstdint>

#include "platform/pc/mode_table.h"

namespace pc {

void resetText(const ModeInfo& info);
// A character into a cell (1-based), the cursor left where it is.
void writeCell(int row, int column, uint8_t character);
void scrollText();

}  // namespace pc
