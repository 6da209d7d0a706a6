// SPDX-License-Identifier: MIT
// Windows BMP of 1, 4 or 8 bits a pixel, centred or scaled to fit the screen.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadBmpPicture(const std::string& fileName);
