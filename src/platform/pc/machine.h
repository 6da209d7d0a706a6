// SPDX-License-Identifier: MIT
// Resets of the blocks that a mode switch or power-on does not reach through the screen.
#pragma once

namespace pc {

void resetKeyboard();
// The text cursor shows only while a line is typed, as the BIOS programs of the day
// kept it hidden while they drew.
bool lineInputActive();
void restartRandom();

}  // namespace pc
