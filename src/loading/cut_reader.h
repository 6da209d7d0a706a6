// SPDX-License-Identifier: MIT
// Dr. Halo pictures (.CUT): the width, the height, then rows of run-length coded
// palette indices, each after its length. The colours are not in the file: they come
// from the palette --palette names, else from the .PAL file of the same name beside it,
// else from the default palette of the mode the picture is shown in.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loading/indexed_picture.h"
#include "loading/reader_outcome.h"

enum class CutDecodeResult { Complete, Incomplete, BadHeader };

// The indices of a whole file; the palette is left empty. Incomplete: the data ended
// before the last row, and what it did not reach is colour 0.
CutDecodeResult DecodeCut(std::span<const uint8_t> bytes, IndexedPicture& picture);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadCutPicture(const std::string& fileName);
