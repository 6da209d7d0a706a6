// SPDX-License-Identifier: MIT
// Deluxe Paint pictures in the IFF: FORM ILBM (bit planes, from 1 to 8, and 24 of true
// colour; extra half-bright and hold-and-modify) and FORM PBM (a byte a pixel), plain or
// ByteRun1-packed, shown as the modern pictures are. A bounded decoder of our own: every
// chunk length, size and run is checked against the bytes there are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loading/colour_cycling.h"
#include "loading/indexed_picture.h"
#include "loading/reader_outcome.h"

// BMHD's masking field: how the picture's shape is marked. Only a mask plane changes
// what is read (it follows the colour planes of each row and is skipped).
enum class LbmMasking : uint8_t { None = 0, HasMask = 1, TransparentColour = 2, Lasso = 3 };

// CAMG's view-mode bits that change how the planes are read.
constexpr uint32_t kLbmExtraHalfBrite = 0x0080;
constexpr uint32_t kLbmHoldAndModify = 0x0800;

// A colour range the painter cycles (CRNG or CCRT), kept as the file gives it.
struct LbmColourRange {
    bool timed = false;  // CCRT: a step every seconds + microseconds; else CRNG, by rate
    uint8_t low = 0, high = 0;
    bool active = false;
    bool reverse = false;
    int32_t rate = 0;  // CRNG: 16384 is 60 steps a second
    int32_t seconds = 0, microseconds = 0;
};

// Whole and Incomplete have a picture (Incomplete: the data ended before the last row);
// NoPicture: no BODY in a whole file; Cut: the file ends before the BODY.
enum class LbmOutcome { Whole, Incomplete, NotLbm, Unsupported, BadHeader, BadSize, NoPixels, NoPicture, Cut };

struct LbmDecoded {
    LbmOutcome outcome = LbmOutcome::NotLbm;
    std::string what;     // what is not supported or wrong, for Unsupported and BadHeader
    ShowOutcome refusal;  // for BadSize: the size refused
    bool chunky = false;  // FORM PBM
    int width = 0, height = 0;
    int planes = 0;
    LbmMasking masking = LbmMasking::None;
    int compression = 0;  // 0 none, 1 ByteRun1
    int transparentColour = 0;
    int xAspect = 0, yAspect = 0;
    uint32_t viewModes = 0;  // CAMG
    bool indexed = false;    // pixels are palette indices, else RGBA
    std::vector<Rgb8> palette;
    std::vector<uint8_t> pixels;  // top row first
    std::vector<LbmColourRange> ranges;
};

// Decodes the whole file in memory. Rows the file does not hold are colour 0 (black).
LbmDecoded DecodeLbm(const std::vector<uint8_t>& bytes);

// The ranges that cycle, at their rates: those marked active with two entries or more.
std::vector<CycledRange> LbmCycledRanges(const LbmDecoded& decoded);

// A pixel's width over its height from BMHD's aspect fields; square when they are unset
// or past any screen's shape.
double LbmPixelAspect(const LbmDecoded& decoded);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadLbmPicture(const std::string& fileName);
