// SPDX-License-Identifier: MIT
// GIF, its first frame on the logical screen, with the frame's (or the global) colour
// table; the transparent colour shows black.
#pragma once

#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadGifPicture(const std::string& fileName);
