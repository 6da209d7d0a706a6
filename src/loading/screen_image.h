// SPDX-License-Identifier: MIT
// The screen memory image: a byte copy of one mode's video memory behind a 7-byte header.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"
#include "base/little_endian.h"

constexpr int kScreenImageHeaderSize = 7;

// Where the header's fields lie.
namespace ScreenImageField {
constexpr LeField<uint8_t> Identifier{0};  // FDh
constexpr LeField<uint16_t> Segment{1};
constexpr LeField<uint16_t> Offset{3};
constexpr LeField<uint16_t> Length{5};
}  // namespace ScreenImageField

// Copies the file's data to offset 0 of the segment (its own segment and offset are not
// used). A file shorter than its header or its length raises 54 after the bytes present
// are copied; a missing file raises 53.
void LoadScreenImage(const std::string& fileName, uint16_t segment);

// The screen-image types and how ShowPicture loads them.
enum class ScreenImageType { V00, V01, V02, V11, V13 };
ShowOutcome ShowScreenImage(const std::string& fileName, ScreenImageType type);
