// SPDX-License-Identifier: MIT
// The 6-byte record of the pixel file and of the point file: x, y and a value, each a
// signed 16-bit little-endian number.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/little_endian.h"
#include "loading/block_reader.h"
#include "platform/platform.h"

struct PixelRecord {
    int16_t x = 0;
    int16_t y = 0;
    int16_t value = 0;
};

constexpr int kPixelRecordSize = 6;

namespace PixelRecordField {
constexpr LeField<int16_t> X{0};
constexpr LeField<int16_t> Y{2};
constexpr LeField<int16_t> Value{4};
}  // namespace PixelRecordField

// The record's bytes at `at`, which has room for kPixelRecordSize of them.
inline void PutPixelRecord(uint8_t* at, const PixelRecord& record) {
    std::span<uint8_t, kPixelRecordSize> bytes(at, kPixelRecordSize);
    PutLittleEndian(bytes, PixelRecordField::X, uint16_t(record.x));
    PutLittleEndian(bytes, PixelRecordField::Y, uint16_t(record.y));
    PutLittleEndian(bytes, PixelRecordField::Value, uint16_t(record.value));
}

inline PixelRecord GetPixelRecord(const uint8_t* at) {
    LittleEndianBytes fields(std::span<const uint8_t>(at, kPixelRecordSize));
    return {fields[PixelRecordField::X], fields[PixelRecordField::Y], fields[PixelRecordField::Value]};
}

inline void WritePixelRecord(pc::FileNumber file, const PixelRecord& record) {
    uint8_t bytes[kPixelRecordSize];
    PutPixelRecord(bytes, record);
    pc::writeBytes(file, bytes, kPixelRecordSize);
}

// Reads the records of an open file through a BlockReader, so that a file of a whole
// screen costs a few dozen reads rather than one per record. A part record at the end is
// ignored.
class PixelRecordReader {
public:
    explicit PixelRecordReader(pc::FileNumber file) : in_(file) {}

    // False when the file holds no whole record any more.
    bool Next(PixelRecord& record) {
        uint8_t bytes[kPixelRecordSize];
        in_.read(bytes, kPixelRecordSize);
        if (in_.ended()) return false;
        record = GetPixelRecord(bytes);
        return true;
    }

private:
    BlockReader in_;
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
