// SPDX-License-Identifier: MIT
#include "loading/macpaint_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kRowBytes = kMacPaintWidth / 8;
// MacBinary: the name's length, the file type, the data fork's length (high byte first)
// and the zero bytes at 0 and 74.
constexpr size_t kNameLength = 1, kFileType = 65, kDataLength = 83, kZeroByte = 74;
constexpr size_t kMostNameLength = 63;

uint32_t Big32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The file's own bytes: after a MacBinary header up to the end of its data fork, when the
// header says where that is.
std::span<const uint8_t> OwnBytes(std::span<const uint8_t> bytes) {
    size_t start = MacPaintStart(bytes);
    std::span<const uint8_t> own = bytes.subspan(start);
    if (start > 0) {
        uint32_t length = Big32(bytes, kDataLength);
        if (length > 0 && length < own.size()) own = own.first(length);
    }
    return own;
}

}  // namespace

size_t MacPaintStart(std::span<const uint8_t> bytes) {
    if (bytes.size() < kMacBinaryBytes + kMacPaintHeaderBytes) return 0;
    bool macBinary = bytes[0] == 0 && bytes[kZeroByte] == 0 && bytes[kNameLength] >= 1 &&
                     bytes[kNameLength] <= kMostNameLength && std::memcmp(bytes.data() + kFileType, "PNTG", 4) == 0;
    return macBinary ? kMacBinaryBytes : 0;
}

bool IsMacPaint(std::span<const uint8_t> bytes) {
    std::span<const uint8_t> own = OwnBytes(bytes);
    return own.size() > kMacPaintHeaderBytes && Big32(own, 0) <= 3;
}

bool DecodeMacPaint(std::span<const uint8_t> bytes, IndexedPicture& picture) {
    std::span<const uint8_t> data = OwnBytes(bytes).subspan(kMacPaintHeaderBytes);
    picture = {kMacPaintWidth, kMacPaintHeight, {{255, 255, 255}, {0, 0, 0}}, {}};
    // The packed rows into one bitmap; a run that crosses a row goes on into the next, as
    // the rows are one stream to an unpacker that reads them in turn.
    std::vector<uint8_t> bits(kRowBytes * kMacPaintHeight, 0);
    size_t at = 0, filled = 0;
    while (filled < bits.size() && at < data.size()) {
        auto n = static_cast<int8_t>(data[at++]);
        if (n == -128) continue;
        if (n >= 0) {
            size_t count = static_cast<size_t>(n) + 1;
            size_t have = std::min({count, data.size() - at, bits.size() - filled});
            std::copy(data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + have),
                      bits.begin() + static_cast<std::ptrdiff_t>(filled));
            at += std::min(count, data.size() - at);
            filled += have;
        } else {
            if (at == data.size()) break;
            uint8_t value = data[at++];
            size_t count = std::min<size_t>(size_t(1 - n), bits.size() - filled);
            std::fill_n(bits.begin() + static_cast<std::ptrdiff_t>(filled), count, value);
            filled += count;
        }
    }
    picture.pixels.resize(static_cast<size_t>(kMacPaintWidth) * kMacPaintHeight);
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = (bits[i >> 3] >> (7 - (i & 7))) & 1;
    return filled == bits.size();
}

ShowOutcome ReadMacPaintPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    if (!IsMacPaint(bytes)) return UnreadablePicture("ERROR: Not a MacPaint file");
    IndexedPicture picture;
    bool whole = DecodeMacPaint(bytes, picture);
    outcome = ShowIndexedPicture(picture);
    if (!whole) outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    return outcome;
}
