// SPDX-License-Identifier: MIT
// The 6-byte record of the pixel file and of the point file: x, y and a value, each a
// signed 16-bit little-endian number.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

struct PixelRecord {
    int16_t x = 0;
    int16_t y = 0;
    int16_t value = 0;
};

constexpr int kPixelRecordSize = 6;

// The record's bytes at `at`, which has room for kPixelRecordSize of them.
inline void PutPixelRecord(uint8_t* at, const PixelRecord& record) {
    at[0] = uint8_t(record.x & 0xFF);
    at[1] = uint8_t(uint16_t(record.x) >> 8);
    at[2] = uint8_t(record.y & 0xFF);
    at[3] = uint8_t(uint16_t(record.y) >> 8);
    at[4] = uint8_t(record.value & 0xFF);
    at[5] = uint8_t(uint16_t(record.value) >> 8);
}

inline PixelRecord GetPixelRecord(const uint8_t* at) {
    return {int16_t(at[0] | (at[1] << 8)), int16_t(at[2] | (at[3] << 8)),
            int16_t(at[4] | (at[5] << 8))};
}

inline void WritePixelRecord(pc::FileNumber file, const PixelRecord& record) {
    uint8_t bytes[kPixelRecordSize];
    PutPixelRecord(bytes, record);
    pc::writeBytes(file, bytes, kPixelRecordSize);
}

// False when the file held no whole record any more.
inline bool ReadPixelRecord(pc::FileNumber file, PixelRecord& record) {
    uint8_t b[kPixelRecordSize];
    if (pc::readBytes(file, b, kPixelRecordSize) < kPixelRecordSize) return false;
    record = GetPixelRecord(b);
    return true;
}

// Reads the records of an open file in blocks, so that a file of a whole screen costs a
// few hundred reads rather than one per record. A part record at the end is ignored.
class PixelRecordReader {
public:
    explicit PixelRecordReader(pc::FileNumber file) : file_(file) {}

    // False when the file holds no whole record any more.
    bool Next(PixelRecord& record) {
        if (at_ + kPixelRecordSize > filled_) {
            if (ended_) return false;
            int32_t got = pc::readBytes(file_, block_.data(), kBlockBytes);
            ended_ = got < kBlockBytes;
            filled_ = got;
            at_ = 0;
            if (filled_ < kPixelRecordSize) return false;
        }
        record = GetPixelRecord(block_.data() + at_);
        at_ += kPixelRecordSize;
        return true;
    }

private:
    // A whole number of records, so that only the last block can end inside one.
    static constexpr int32_t kBlockBytes = 2048 * kPixelRecordSize;

    pc::FileNumber file_;
    std::array<uint8_t, kBlockBytes> block_{};
    int32_t filled_ = 0;
    int32_t at_ = 0;
    bool ended_ = false;
};

// Opens a record file for reading, hands every whole record to use(record) in file
// order, and closes the file. A file that cannot be opened (the error has been raised)
// gives no records.
template <typename Use>
void ForEachPixelRecord(const std::string& fileName, Use use) {
    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return;
    PixelRecordReader reader(file);
    PixelRecord record;
    while (reader.Next(record)) use(record);
    pc::closeFile(file);
}
