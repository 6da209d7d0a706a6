// SPDX-License-Identifier: MIT
// PNG of any colour type and depth, shown as an indexed picture: a palette file keeps its
// indices and colours, any other is brought down to at most 256 colours.
#pragma once

#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadPngPicture(const std::string& fileName);
