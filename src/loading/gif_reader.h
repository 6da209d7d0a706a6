// SPDX-License-Identifier: MIT
// GIF, its first frame on the logical screen, with the frame's (or the global) colour
// table; the transparent colour shows black.
#pragma once

#include <string>

// Called by ShowPicture with the upper-cased file name.
void ReadGifPicture(const std::string& fileName);
