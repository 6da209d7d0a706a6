// SPDX-License-Identifier: MIT
// Saving the picture on the screen as an uncompressed BMP, trimmed to its content.
#pragma once

#include <cstdint>
#include <string>

void WriteBmpPicture(std::string& name);

// A text screen redrawn as a two-colour picture: its characters printed on the text grid
// of mode 11, white on black; the picture state then describes mode 11's full screen.
// The writers' way to save a picture that has no pixels.
void RedrawTextScreenInMode11();

// The colours a graphics mode shows at once (16 for the EGA modes and any other).
int ColoursOfMode(int mode);
// The colour that palette entry `index` shows on the screen now, 6-bit components; black
// for an entry beyond the colours of the screen's mode.
struct ShownRgb {
    uint8_t red, green, blue;
};
ShownRgb ShownColour(int index);
