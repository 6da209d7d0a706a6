// SPDX-License-Identifier: MIT
#include "loading/msp_reader.h"

#include <algorithm>

#include "base/little_endian.h"

namespace {

namespace MspField {
constexpr LeField<uint16_t> Width{4};
constexpr LeField<uint16_t> Height{6};
}  // namespace MspField

constexpr size_t kHeader = 32;
constexpr std::string_view kVersion1 = "DanM", kVersion2 = "LinS";

// One row's bytes from its run-length code: a zero byte, a count and a byte repeated; or a
// count and as many bytes as they are. False when the code runs past its end.
bool DecodeRow(const uint8_t* code, size_t length, uint8_t* row, size_t rowBytes) {
    size_t at = 0, out = 0;
    while (at < length) {
        const uint8_t type = code[at++];
        if (type == 0) {
            if (length - at < 2) return false;
            const size_t count = std::min<size_t>(code[at], rowBytes - out);
            std::fill_n(row + out, count, code[at + 1]);
            out += count, at += 2;
        } else {
            if (length - at < type) return false;
            const size_t count = std::min<size_t>(type, rowBytes - out);
            std::copy_n(code + at, count, row + out);
            out += count, at += type;
        }
    }
    return true;
}

}  // namespace

MspDecoded DecodeMsp(const std::vector<uint8_t>& b) {
    MspDecoded d;
    std::string_view key(reinterpret_cast<const char*>(b.data()), std::min<size_t>(b.size(), 4));
    if (key == kVersion1) d.version = 1;
    if (key == kVersion2) d.version = 2;
    if (d.version == 0) return d;
    if (b.size() < kHeader) {
        d.outcome = MspOutcome::Incomplete;
        return d;
    }
    LittleEndianBytes msp(b);
    uint16_t sum = 0;
    for (size_t i = 0; i < kHeader; i += 2) sum ^= msp.at<uint16_t>(i);
    d.checksumRight = sum == 0;
    const int64_t width = msp[MspField::Width], height = msp[MspField::Height];
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(width, height, 1, d.refusal);
    if (!pictureBytes) {
        d.outcome = MspOutcome::BadSize;
        return d;
    }
    d.picture = IndexedPicture{static_cast<int>(width), static_cast<int>(height), {{0, 0, 0}, {255, 255, 255}}, {}};
    d.picture.pixels.assign(*pictureBytes, 0);

    // The rows as bits, then one index a pixel.
    const auto rows = static_cast<size_t>(height), w = static_cast<size_t>(width);
    const size_t rowBytes = (w + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    bool codesRight = true;
    size_t rowsRead = 0;
    size_t at = d.version == 1 ? kHeader : kHeader + 2 * rows;  // version 2: the row map comes first
    for (size_t y = 0; y < rows; ++y) {
        size_t have = rowBytes;
        if (d.version == 1) {
            // A cut row keeps the pixels it has.
            have = at < b.size() ? std::min(rowBytes, b.size() - at) : 0;
            if (have == 0) break;
            std::fill(row.begin(), row.end(), 0);
            std::copy_n(b.data() + at, have, row.begin());
            at += rowBytes;
        } else {
            const size_t mapAt = kHeader + 2 * y, length = msp.at<uint16_t>(mapAt);
            // A cut row is left black, as the rows after it.
            if (!msp.holds(mapAt, 2) || !msp.holds(at, length)) break;
            // A row of no code is white, the paper's colour; so is what a short code leaves.
            std::fill(row.begin(), row.end(), 0xFF);
            codesRight = DecodeRow(b.data() + at, length, row.data(), rowBytes) && codesRight;
            at += length;
        }
        uint8_t* out = d.picture.pixels.data() + y * w;
        for (size_t x = 0; x < w; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
        if (have < rowBytes) break;
        ++rowsRead;
    }
    d.outcome = !codesRight ? MspOutcome::BadCode : rowsRead == rows ? MspOutcome::Whole : MspOutcome::Incomplete;
    return d;
}

ShowOutcome ReadMspPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    MspDecoded d = DecodeMsp(bytes);
    switch (d.outcome) {
        case MspOutcome::NotMsp: return UnreadablePicture("ERROR: Not an MSP file");
        case MspOutcome::BadSize: return d.refusal;
        default: break;
    }
    if (d.picture.width == 0) return UnreadablePicture("ERROR: File ends early - no picture in it");
    outcome = ShowIndexedPicture(d.picture);
    if (d.outcome == MspOutcome::Incomplete) {
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    } else if (d.outcome == MspOutcome::BadCode) {
        outcome = PictureWarning("WARNING: Bad MSP row code - picture incomplete");
    } else if (!d.checksumRight) {
        outcome = PictureWarning("WARNING: Bad MSP header checksum");
    }
    return outcome;
}
