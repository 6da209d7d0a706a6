// SPDX-License-Identifier: MIT
// A drawing held as text: filled rectangles and lines about the screen centre.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadAlbPicture(const std::string& fileName);
