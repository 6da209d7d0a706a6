// SPDX-License-Identifier: MIT
// The fields of a BMP file's headers that the readers and the writer use: the 14-byte file header, then
// the information header (12 bytes in the oldest OS/2 form, 16 to 124 in the others).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/little_endian.h"

namespace BmpField {
constexpr size_t FileHeaderSize = 14;
constexpr LeField<uint8_t> Magic0{0};  // 'B'
constexpr LeField<uint8_t> Magic1{1};  // 'M'
constexpr LeField<uint32_t> FileSize{2};
constexpr LeField<int32_t> DataOffset{10};
constexpr LeField<uint32_t> InfoSize{14};
// The 12-byte header.
constexpr LeField<uint16_t> CoreWidth{18};
constexpr LeField<uint16_t> CoreHeight{20};
constexpr LeField<uint16_t> CoreBitsPerPixel{24};
// The longer headers.
constexpr LeField<int32_t> Width{18};
constexpr LeField<int32_t> Height{22};  // negative: the top row comes first
constexpr LeField<uint16_t> Planes{26};
constexpr LeField<uint16_t> BitsPerPixel{28};
constexpr LeField<uint32_t> Compression{30};
constexpr LeField<uint32_t> DataSize{34};
constexpr LeField<int32_t> ColoursUsed{46};
// The bit masks, when the header holds them (52 bytes and more).
constexpr size_t Masks = FileHeaderSize + 40;
}  // namespace BmpField
