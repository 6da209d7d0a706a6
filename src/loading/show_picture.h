// SPDX-License-Identifier: MIT
// Putting a picture file on the screen: the choice of reader by extension.
#pragma once

#include <cstdint>
#include <string>

// Shows the picture in its screen mode and describes it in state.picture. Never waits.
void ShowPicture(const std::string& fileName);
// 1-based position of the last "." in the text, 0 when there is none.
int16_t LastDotPosition(const std::string& text);
