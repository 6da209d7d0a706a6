// SPDX-License-Identifier: MIT
// A raw copy of the 80 x 25 text screen (.PIX and .SCN).
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadPixPicture(const std::string& fileName);
