// SPDX-License-Identifier: MIT
// A mode-13 screen image with its palette in a companion .PLT file.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadBldPicture(const std::string& fileName);
