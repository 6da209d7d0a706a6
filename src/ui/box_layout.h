// SPDX-License-Identifier: MIT
// Placing the centred boxes of the text screens: laid out for 80 columns, centred on
// narrower screens, and kept inside the screen when a text is too long for it.
#pragma once

#include <string>

struct BoxGeometry {
    int left = 1;
    int right = 1;
    int textColumn = 1;  // where the box's texts start
};

// The box from column 38 - halfWidth to 42 + halfWidth, texts from 40 - halfWidth.
BoxGeometry CentredBox(int halfWidth);

// Writes text at (row, column), cut to the inside of the box.
void PrintInBox(const BoxGeometry& box, int row, int column, const std::string& text);
