// SPDX-License-Identifier: MIT
// PC Paint pictures (.PIC) and the clips cut out of them (.CLP): a header with the size,
// the bit planes, the video mode the picture was drawn in and a palette of one of
// several kinds, then the rows, bottom row first, packed or plane after plane, raw or
// in run-length blocks. A clip is either the same or its own older layout: its length,
// the size and the planes, with no mode and no palette. A bounded decoder of our own:
// every size and offset is checked against the bytes there are.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loading/indexed_picture.h"
#include "loading/reader_outcome.h"

enum class PicDecodeResult { Complete, Incomplete, Refused };

struct PicPicture {
    IndexedPicture picture;  // its palette as the header gives it, or empty; its pixels'
                             // shape that of the screen the header names
    int16_t mode = -1;       // the PC screen mode of the header's video mode, or -1
    std::string refusal;     // Refused: why, as the status line says it
};

// Decodes a whole file; clip: a .CLP, which may have the older layout. Incomplete: the
// data ended before the last row, the rows not reached are colour 0.
PicDecodeResult DecodePic(std::span<const uint8_t> bytes, bool clip, PicPicture& out);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadPicPicture(const std::string& fileName);
ShowOutcome ReadClpPicture(const std::string& fileName);
