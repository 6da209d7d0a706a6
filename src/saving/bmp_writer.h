// SPDX-License-Identifier: MIT
// Saving the picture on the screen as an uncompressed BMP, trimmed to its content.
#pragma once

#include <string>

void WriteBmpPicture(std::string& name);

// A text screen redrawn as a two-colour picture: its characters printed on the text grid
// of mode 11, white on black; the picture state then describes mode 11's full screen.
// The writers' way to save a picture that has no pixels.
void RedrawTextScreenInMode11();
