// SPDX-License-Identifier: MIT
// 24-bit RGB pictures: a colour analysis pass, then 64 colours or 16 greys.
#pragma once

#include <cstdint>
#include <string>

// Called by ShowPicture with the upper-cased file name.
void ReadRgbPicture(const std::string& fileName);

// The brightness of a colour: nearest integer to 0.3 r + 0.59 g + 0.11 b.
int16_t GreyLevel(int16_t red, int16_t green, int16_t blue);
