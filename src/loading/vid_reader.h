// SPDX-License-Identifier: MIT
// Bit-plane pictures of 512, 800 or 1024 pixels a row, in 16 greys in mode 12.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadVidPicture(const std::string& fileName);
