// SPDX-License-Identifier: MIT
#include "saving/screen_image_writer.h"

#include "saving/save_picture.h"

void SaveScreenImage(std::string& name, int16_t targetMode) {
    std::string digits = std::to_string(targetMode);
    if (digits.size() < 2) digits = "0" + digits;
    ApplyOutputExtension(name, ".V" + digits);
}

void PixelizeScreen(const std::string& fileName) { (void)fileName; }

int16_t NearestDefaultColour(int16_t c) { return c; }
