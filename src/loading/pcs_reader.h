// SPDX-License-Identifier: MIT
// The four bit planes of an EGA 640 x 350 screen, in mode 9.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadPcsPicture(const std::string& fileName);
