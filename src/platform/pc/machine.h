// SPDX-License-Identifier: MIT
// Resets of the blocks that a mode switch or power-on does not reach through the screen.
#pragma once

namespace pc {

void resetKeyboard();
void restartRandom();

}  // namespace pc
