// SPDX-License-Identifier: MIT
// Brightness classes, and the redrawing of a pixel file in the CGA modes 1 and 2; also
// the pieces of a conversion that the VGA converters share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "saving/pixel_record.h"

// The brightness class of a colour: round(0.3 r + 0.59 g + 0.11 b) \ stepWidth. A width
// below 1 (from a paletteScale of 0 or 1) counts as 1, so each level is its own class.
int16_t GreyStep(int16_t red, int16_t green, int16_t blue, int16_t stepWidth);
// (paletteScale + 1) / k, rounded: the width of one of k brightness classes.
int16_t StepWidth(int16_t classes);

// Rows of a 480-line screen to one of a 200-line screen: the single-precision 2.4
// (2.4000000954), so that y / 2.4 never lands on an exact half.
constexpr double kRowFactor = 2.4f;

// The class of every colour index of the picture's palette, for k classes.
using ClassTable = std::array<int16_t, 256>;
ClassTable BrightnessClasses(int16_t classes);
// The class of a record's colour, or -1 for a value that is no palette index (-1, a
// point that lay outside the screen).
inline int16_t ClassOf(const ClassTable& table, int16_t value) {
    return value >= 0 && value <= 255 ? table[static_cast<size_t>(value)] : -1;
}

// The colour of a pixel drawn at random: 2r rounded, so 0, 1 or 2 with the chances
// 1/4, 1/2, 1/4 (lit three times in four in a two-colour mode).
int16_t RandomPixelColour();

// A character record of the text screen, printed at the cursor of a graphics screen.
void PrintTextRecord(const PixelRecord& record);

void ConvertToMode1(const std::string& pixelFile, int16_t sourceMode);
void ConvertToMode2(const std::string& pixelFile, int16_t sourceMode);
