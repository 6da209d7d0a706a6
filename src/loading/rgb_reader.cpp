// SPDX-License-Identifier: MIT
#include "loading/rgb_reader.h"

void ReadRgbPicture(const std::string& fileName) { (void)fileName; }

int16_t GreyLevel(int16_t red, int16_t green, int16_t blue) {
    (void)red; (void)green; (void)blue;
    return 0;
}
