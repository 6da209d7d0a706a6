// SPDX-License-Identifier: MIT
// 24-bit RGB pictures: a colour analysis pass, then 64 colours or 16 greys.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"
#include "base/little_endian.h"

// The header: the picture's width and height.
constexpr int kRgbHeaderSize = 4;
namespace RgbField {
constexpr LeField<int16_t> Width{0};
constexpr LeField<int16_t> Height{2};
}  // namespace RgbField

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadRgbPicture(const std::string& fileName);

// The brightness of a colour: nearest integer to 0.3 r + 0.59 g + 0.11 b.
int16_t GreyLevel(int16_t red, int16_t green, int16_t blue);
