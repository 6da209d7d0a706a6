// SPDX-License-Identifier: MIT
// The 6-byte record of the pixel file and of the point file: x, y and a value, each a
// signed 16-bit little-endian number.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct PixelRecord {
    int16_t x = 0;
    int16_t y = 0;
    int16_t value = 0;
};

constexpr int kPixelRecordSize = 6;

inline void WritePixelRecord(pc::FileNumber file, const PixelRecord& record) {
    const uint8_t bytes[kPixelRecordSize] = {
        uint8_t(record.x & 0xFF), uint8_t(uint16_t(record.x) >> 8),
        uint8_t(record.y & 0xFF), uint8_t(uint16_t(record.y) >> 8),
        uint8_t(record.value & 0xFF), uint8_t(uint16_t(record.value) >> 8)};
    pc::writeBytes(file, bytes, kPixelRecordSize);
}

// False when the file held no whole record any more.
inline bool ReadPixelRecord(pc::FileNumber file, PixelRecord& record) {
    uint8_t b[kPixelRecordSize];
    if (pc::readBytes(file, b, kPixelRecordSize) < kPixelRecordSize) return false;
    record.x = int16_t(b[0] | (b[1] << 8));
    record.y = int16_t(b[2] | (b[3] << 8));
    record.value = int16_t(b[4] | (b[5] << 8));
    return true;
}
