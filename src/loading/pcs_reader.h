// SPDX-License-Identifier: MIT
// The four bit planes of an EGA 640 x 350 screen, in mode 9.
#pragma once

#include <cstdint>
#include <string>

// Called by ShowPicture with the upper-cased file name.
void ReadPcsPicture(const std::string& fileName);
