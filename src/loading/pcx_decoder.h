// SPDX-License-Identifier: MIT
// PCX pictures beyond one plane of one bit: one plane of 2, 4 or 8 bits, 2 to 4 planes of
// one bit (EGA), 3 planes of 8 bits (true colour) and 4 (with alpha). A bounded decoder of
// our own: every size and offset is checked against the bytes there are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loading/reader_outcome.h"
#include "base/little_endian.h"
#include "loading/indexed_picture.h"

constexpr int kPcxHeaderSize = 128;
constexpr uint8_t kPcxManufacturer = 0x0A;

// The fields of the header that the readers use.
namespace PcxField {
constexpr LeField<uint8_t> Manufacturer{0};  // kPcxManufacturer
constexpr LeField<uint8_t> Version{1};
constexpr LeField<uint8_t> Encoding{2};      // 0: no run-length coding
constexpr LeField<uint8_t> BitsPerPixel{3};  // a plane's
constexpr LeField<uint16_t> XMin{4};
constexpr LeField<uint16_t> YMin{6};
constexpr LeField<uint16_t> XMax{8};
constexpr LeField<uint16_t> YMax{10};
constexpr LeField<uint8_t> Planes{65};
constexpr LeField<uint16_t> BytesPerLine{66};  // a plane's line, padding included
}  // namespace PcxField

// The header (kPcxHeaderSize bytes) describes a picture this decoder takes.
bool IsPcxVariant(std::span<const uint8_t> header);

enum class PcxDecodeResult { Complete, Incomplete, BadHeader };

// A decoded picture: palette indices when `trueColour` is false, else RGBA.
struct PcxPicture {
    int width = 0;
    int height = 0;
    bool trueColour = false;
    std::vector<Rgb8> palette;
    std::vector<uint8_t> pixels;
};

// The header is of one of those, or of one plane of one bit: a picture a page of a DCX
// file may hold.
bool IsPcxPage(std::span<const uint8_t> header);

// Decodes a whole file whose header IsPcxVariant takes (IsPcxPage, with
// onePlaneOfOneBit). Incomplete: the data ended before the last row, the rows not
// reached are colour 0. Nothing is reported; a size beyond the picture bounds is
// BadHeader.
PcxDecodeResult DecodePcx(std::span<const uint8_t> bytes, PcxPicture& picture, bool onePlaneOfOneBit = false);

// Decodes and shows the picture of those bytes, reporting what was wrong with it.
ShowOutcome ShowPcx(std::span<const uint8_t> bytes, bool onePlaneOfOneBit);

// Reads, decodes and shows the file, reporting what was wrong with it.
ShowOutcome ReadPcxVariant(const std::string& fileName);
