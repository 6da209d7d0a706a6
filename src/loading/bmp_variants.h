// SPDX-License-Identifier: MIT
// The BMP files the plain reader leaves: OS/2 and the longer Windows headers, 2 bits a
// pixel, run-length compression, 16, 24 and 32 bits with bit fields, top-down rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loading/reader_outcome.h"
#include "loading/indexed_picture.h"

// True for a file the plain reader takes as it always has: 1, 4 or 8 bits a pixel, no
// compression, bottom row first, and a header-size field that names no other header
// this decoder knows (the plain reader never reads that field: 40, 0 or any size
// without a meaning keeps the file its). The bytes past a short file's end are zeros,
// as the plain reader reads them.
bool IsPlainBmp(const std::vector<uint8_t>& header);

enum class BmpOutcome { Whole, Incomplete, NotBmp, Unsupported, BadSize };

struct BmpDecoded {
    BmpOutcome outcome = BmpOutcome::NotBmp;
    std::string what;     // what is not supported, for Unsupported
    ShowOutcome refusal;  // for BadSize: the size refused
    int width = 0, height = 0;
    bool indexed = false;         // pixels are palette indices, else RGBA
    std::vector<Rgb8> palette;    // of an indexed picture
    std::vector<uint8_t> pixels;  // top row first
};

// Decodes the whole file in memory; every size and offset is checked before use. Rows the
// file does not hold are colour 0 (black).
BmpDecoded DecodeBmpVariant(const std::vector<uint8_t>& bytes);

// The picture of an icon or a cursor: its information header at the start of dib (no
// file header), its height counting the colour rows and the AND mask together. A pixel
// the mask hides, and a 32-bit icon's alpha, are shown over black: a hidden pixel of an
// indexed picture takes a black entry of the palette, which becomes colour 0 (the
// screen's around the picture); one is added when there is room, and when there is not
// the picture is given as RGBA with the hidden pixels transparent.
BmpDecoded DecodeIconDib(std::span<const uint8_t> dib);

// Shows such a file the way the modern readers show a picture, with what was wrong said.
ShowOutcome ReadBmpVariantPicture(const std::string& fileName);
