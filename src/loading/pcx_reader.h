// SPDX-License-Identifier: MIT
// A one-plane run-length coded PCX picture, decoded into mode-11 memory.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadPcxPicture(const std::string& fileName);
