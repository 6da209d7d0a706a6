// SPDX-License-Identifier: MIT
#include "saving/cga_converters.h"

int16_t GreyStep(int16_t red, int16_t green, int16_t blue, int16_t stepWidth) {
    (void)red; (void)green; (void)blue; (void)stepWidth;
    return 0;
}

int16_t StepWidth(int16_t classes) { return classes; }

void ConvertToMode1(const std::string& pixelFile, int16_t sourceMode) { (void)pixelFile; (void)sourceMode; }
void ConvertToMode2(const std::string& pixelFile, int16_t sourceMode) { (void)pixelFile; (void)sourceMode; }
