// SPDX-License-Identifier: MIT
// GEM bit images (IMG) and their extended kind with a palette (XIMG): one to eight bit
// planes, each line of each plane packed in pattern runs, solid runs and bit strings, and
// lines repeated whole. A bounded decoder of our own: every record is checked against the
// bytes there are and ends at its plane's line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loading/indexed_picture.h"
#include "loading/reader_outcome.h"

// The header: version, its length in words, planes, the pattern length, a pixel's width
// and height in microns, the line's width in pixels and the number of lines, all 16-bit
// words with the high byte first. XIMG adds "XIMG", its colour model and the palette.
constexpr size_t kGemHeaderBytes = 16;

// The bytes begin with a header this decoder knows as GEM's: a version of 1 to 3, a
// header of at least 8 words that the file holds, 1 to 32 planes and a picture of at
// least one pixel. Files of other kinds under .IMG (disk images) fail it.
bool IsGemImage(std::span<const uint8_t> bytes);

enum class GemDecodeResult {
    Complete,
    Incomplete,   // the data ended before the last line: the lines not reached are colour 0
    BadData,      // a record no writer makes: the lines before it are kept, the rest colour 0
    Unsupported,  // what: the planes or the colour model refused
    BadSize,      // beyond the picture bounds
};

struct GemPicture {
    IndexedPicture picture;  // its pixel aspect from the header's pixel size
    std::string what;        // for Unsupported: what the message names
};

// Decodes bytes that IsGemImage takes. Nothing is reported.
GemDecodeResult DecodeGem(std::span<const uint8_t> bytes, GemPicture& gem);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadGemPicture(const std::string& fileName);
