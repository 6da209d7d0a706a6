// SPDX-License-Identifier: MIT
// PNG of any colour type and depth, shown as an indexed picture: a palette file keeps its
// indices and colours, any other is brought down to at most 256 colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loading/indexed_picture_type.h"
#include "loading/reader_outcome.h"

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadPngPicture(const std::string& fileName);

enum class PngOutcome { Whole, Incomplete, NotPng, Bad, BadSize };

struct PngDecoded {
    PngOutcome outcome = PngOutcome::NotPng;
    // Bad, Incomplete: what was wrong ("file ends early" when the bytes ended first).
    std::string message;
    bool endReached = false;
    ShowOutcome refusal;  // BadSize: the size refused, with its message shown
    int width = 0, height = 0;
    bool indexed = false;  // pixels are palette indices (the palette's alpha over black), else RGBA
    std::vector<Rgb8> palette;
    std::vector<uint8_t> pixels;  // top row first
    bool shrunk = false;          // the rows went to the shrinking picture instead of pixels
};

// Decodes PNG bytes in memory (a file's, or a picture inside another file's); rows not
// reached are zeros. Bad: nothing could be decoded. Given shrink, a picture that
// ShrunkOnLoad names has its rows taken into shrink instead, within its bounds.
struct ShrinkingPicture;
PngDecoded DecodePngBytes(std::span<const uint8_t> bytes, ShrinkingPicture* shrink = nullptr);
