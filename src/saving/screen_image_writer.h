// SPDX-License-Identifier: MIT
// Saving the screen as a screen image of modes 1, 2, 11 or 13: a picture shown in another
// mode goes through the pixel file and the converter of the target mode first.
#pragma once

#include <cstdint>
#include <string>

// The pixel file of a conversion; it lives only during one save.
inline const std::string pixelFileName = "C:\\TMP\\QEL-VPX.$$$";

// Writes the screen image of targetMode (1, 2, 11, 13); the name takes its extension.
void SaveScreenImage(std::string& name, int16_t targetMode);
// One PixelRecord for each pixel of the picture rectangle, each row blanked once read.
// False when the file could not be made (the error has been raised).
bool PixelizeScreen(const std::string& fileName);
