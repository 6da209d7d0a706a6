// SPDX-License-Identifier: MIT
// Microsoft Paint's MSP: version 1 (rows as they are) and version 2 (rows run-length coded,
// found through a map of their lengths), one bit a pixel, a set bit white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loading/indexed_picture.h"
#include "loading/reader_outcome.h"

// BadCode: a row's code runs past the length its map gives.
enum class MspOutcome { Whole, Incomplete, BadCode, NotMsp, BadSize };

struct MspDecoded {
    MspOutcome outcome = MspOutcome::NotMsp;
    ShowOutcome refusal;  // BadSize: the size refused
    int version = 0;
    bool checksumRight = true;  // the header's words XOR to zero
    // Indices 0 (black) and 1 (white), top row first; the rows the file does not hold black.
    IndexedPicture picture;
};

// Decodes the whole file in memory; every size and offset is checked before use.
MspDecoded DecodeMsp(const std::vector<uint8_t>& bytes);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadMspPicture(const std::string& fileName);
