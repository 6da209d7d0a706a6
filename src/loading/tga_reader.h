// SPDX-License-Identifier: MIT
// Targa: colour-mapped, true-colour and grey pictures, raw or run-length coded, of 8, 15,
// 16, 24 and 32 bits, colour maps of 15 to 32 bits (and netpbm's 8-bit greys), the origin
// in any corner; alpha is composed over black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loading/indexed_picture.h"
#include "loading/reader_outcome.h"

enum class TgaOutcome { Whole, Incomplete, NotTga, Unsupported, Bad, BadSize };

struct TgaDecoded {
    TgaOutcome outcome = TgaOutcome::NotTga;
    std::string what;     // Unsupported: what is not taken; Bad: what is wrong
    ShowOutcome refusal;  // BadSize: the size refused
    int width = 0, height = 0;
    bool indexed = false;         // pixels are palette indices, else RGBA
    std::vector<Rgb8> palette;    // of an indexed picture
    std::vector<uint8_t> pixels;  // top row first
};

// Decodes the whole file in memory; every size and offset is checked before use. Pixels
// the file does not hold are colour 0 (black for a picture of its own colours).
TgaDecoded DecodeTga(const std::vector<uint8_t>& bytes);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadTgaPicture(const std::string& fileName);
