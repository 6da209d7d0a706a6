// SPDX-License-Identifier: MIT
// The redrawing of a pixel file in the VGA modes 11 (2 x 2 dither cells) and 13 (scaled
// onto the default palette).
#pragma once

#include <cstdint>
#include <string>

void ConvertToMode11(const std::string& pixelFile, int16_t sourceMode);
void ConvertToMode13(const std::string& pixelFile, int16_t sourceMode);
