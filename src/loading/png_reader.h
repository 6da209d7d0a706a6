// SPDX-License-Identifier: MIT
// PNG of any colour type and depth, shown as an indexed picture: a palette file keeps its
// indices and colours, any other is brought down to at most 256 colours.
#pragma once

#include <string>

// Called by ShowPicture with the upper-cased file name.
void ReadPngPicture(const std::string& fileName);
