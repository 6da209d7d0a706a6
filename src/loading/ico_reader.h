// SPDX-License-Identifier: MIT
// Windows icons and cursors: a directory of pictures, each a BMP without its file header
// (its AND mask after the colours) or a PNG. The picture shown is the one of the most
// colours and, of those, the largest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loading/reader_outcome.h"

// A picture of the directory, as its own header describes it (the directory's sizes and
// colour counts are often wrong, and say nothing beyond 256).
struct IconPicture {
    size_t at = 0, size = 0;  // its bytes, within the file
    bool cut = false;         // the directory gave it more bytes than the file holds
    bool png = false;
    int64_t width = 0, height = 0;
    int bits = 0;  // a pixel's, alpha included
};

// The pictures of the directory whose headers could be read, in the directory's order;
// none for a file whose header is not an icon's or a cursor's.
std::vector<IconPicture> IconPictures(std::span<const uint8_t> bytes);

// The place in `pictures` of the one shown: the most bits a pixel, then the most pixels,
// then the first. The pictures must not be empty.
size_t ChosenIconPicture(const std::vector<IconPicture>& pictures);

// Called by ShowPicture with the upper-cased file name: .ICO and .CUR.
ShowOutcome ReadIcoPicture(const std::string& fileName);
ShowOutcome ReadCurPicture(const std::string& fileName);
