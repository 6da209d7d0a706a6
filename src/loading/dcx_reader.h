// SPDX-License-Identifier: MIT
// DCX: a table of up to 1023 pages, each a whole PCX picture, after a mark of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loading/reader_outcome.h"

constexpr size_t kMostDcxPages = 1023;
// The bytes the mark and a whole table take: what a caller reads to count the pages.
constexpr size_t kDcxTableBytes = 4 + 4 * (kMostDcxPages + 1);

// The offsets of the pages, in the table's order, up to the first 0 (or the 1023rd, or
// the end of the bytes); none when the bytes do not begin with the mark.
std::vector<uint32_t> DcxPageOffsets(std::span<const uint8_t> bytes);

// Called by ShowPicture with the upper-cased file name: shows the page state.pageWanted
// names.
ShowOutcome ReadDcxPicture(const std::string& fileName);
