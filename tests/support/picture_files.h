// SPDX-License-Identifier: MIT
// Picture files as the tests build them, and the colours a screenshot shows of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testing_support {

// The 8-bit colour a screenshot shows for 6-bit components: (v << 2) | (v >> 4).
constexpr uint32_t Rgb(int r, int g, int b) {
    auto e = [](int v) { return uint32_t((v << 2) | (v >> 4)); };
    return (e(r) << 16) | (e(g) << 8) | e(b);
}

// A screen image: FDh, segment, offset 0, length, then the data (which may be shorter or
// longer than the length says).
inline std::vector<uint8_t> ScreenImageFile(uint16_t segment, uint16_t length, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file(7 + data.size());
    const uint8_t header[7] = {0xFD, uint8_t(segment & 0xFF), uint8_t(segment >> 8), 0,
                               0,    uint8_t(length & 0xFF),  uint8_t(length >> 8)};
    std::copy(header, header + 7, file.begin());
    std::copy(data.begin(), data.end(), file.begin() + 7);
    return file;
}

// A full mode-13 screen image of one colour.
inline std::vector<uint8_t> Mode13Image(uint8_t colour) {
    return ScreenImageFile(0xA000, 64000, std::vector<uint8_t>(64000, colour));
}

}  // namespace testing_support
