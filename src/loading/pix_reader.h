// SPDX-License-Identifier: MIT
// A raw copy of the 80 x 25 text screen (.PIX and .SCN).
#pragma once

#include <cstdint>
#include <string>

// Called by ShowPicture with the upper-cased file name.
void ReadPixPicture(const std::string& fileName);
