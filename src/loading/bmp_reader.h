// SPDX-License-Identifier: MIT
// Windows BMP of 1, 4 or 8 bits a pixel, centred or scaled to fit the screen.
#pragma once

#include <cstdint>
#include <string>

// Called by ShowPicture with the upper-cased file name.
void ReadBmpPicture(const std::string& fileName);
