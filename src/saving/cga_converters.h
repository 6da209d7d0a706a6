// SPDX-License-Identifier: MIT
// Brightness classes, and the redrawing of a pixel file in the CGA modes 1 and 2.
#pragma once

#include <cstdint>
#include <string>

// The brightness class of a colour: round(0.3 r + 0.59 g + 0.11 b) \ stepWidth.
int16_t GreyStep(int16_t red, int16_t green, int16_t blue, int16_t stepWidth);
// (paletteScale + 1) / k, rounded: the width of one of k brightness classes.
int16_t StepWidth(int16_t classes);

void ConvertToMode1(const std::string& pixelFile, int16_t sourceMode);
void ConvertToMode2(const std::string& pixelFile, int16_t sourceMode);
