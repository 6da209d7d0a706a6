// SPDX-License-Identifier: MIT
// JPEG (baseline or progressive; grey, colour or CMYK), brought down to at most 256
// colours and shown as an indexed picture.
#pragma once

#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadJpegPicture(const std::string& fileName);
