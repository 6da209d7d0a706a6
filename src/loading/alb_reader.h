// SPDX-License-Identifier: MIT
// A drawing held as text: filled rectangles and lines about the screen centre.
#pragma once

#include <cstdint>
#include <string>

// Called by ShowPicture with the upper-cased file name.
void ReadAlbPicture(const std::string& fileName);
