// SPDX-License-Identifier: MIT
// MacPaint pictures: 576 x 720 pixels of one bit, 1 black, in PackBits rows of 72 bytes
// after a header of 512 bytes (the version and the painter's 38 patterns), with or
// without the 128-byte MacBinary header that Mac files carry off their own disks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loading/indexed_picture.h"
#include "loading/reader_outcome.h"

constexpr int kMacPaintWidth = 576;
constexpr int kMacPaintHeight = 720;
constexpr size_t kMacBinaryBytes = 128;
constexpr size_t kMacPaintHeaderBytes = 512;

// Where the MacPaint file begins in the bytes: after a MacBinary header of a PNTG file
// (byte 0 and byte 74 zero, a name of 1 to 63 letters, the type 'PNTG' at 65), else at 0.
size_t MacPaintStart(std::span<const uint8_t> bytes);

// The bytes hold a MacPaint header (versions 0 to 3) and some data after it.
bool IsMacPaint(std::span<const uint8_t> bytes);

// The picture (indices 0 white, 1 black) from bytes IsMacPaint takes; false when the data
// ended before the last row, whose rows not reached are then white.
bool DecodeMacPaint(std::span<const uint8_t> bytes, IndexedPicture& picture);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadMacPaintPicture(const std::string& fileName);
