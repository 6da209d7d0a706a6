// SPDX-License-Identifier: MIT
// Rows of one-byte pixels and rows of 1 or 4 bits a pixel, eight pixels at a time: the
// first pixel is in the highest bits.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace base {

// The bits of all the bytes together, eight bytes at a time: every pixel is below a
// power of two just when this is.
inline unsigned bitsOf(const uint8_t* pixels, size_t count) {
    uint64_t eight = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t v;
        std::memcpy(&v, pixels + i, 8);
        eight |= v;
    }
    unsigned bits = 0;
    for (; i < count; ++i) bits |= pixels[i];
    for (int k = 0; k < 8; ++k) bits |= static_cast<unsigned>((eight >> (8 * k)) & 0xFF);
    return bits;
}

// Whether each of the eight pixels is not 0, as one byte.
inline uint8_t litBits(const uint8_t* pixels) {
    uint64_t v;
    std::memcpy(&v, pixels, 8);
    if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
    // Each byte's bits folded into its lowest, then the lowest bits multiplied together
    // into the top byte.
    v = (v | (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    v = (v | (v >> 2)) & 0x0303030303030303u;
    v = (v | (v >> 1)) & 0x0101010101010101u;
    return static_cast<uint8_t>((v * 0x8040201008040201u) >> 56);
}

// The eight pixels (0 or 1) of each byte of a one-bit row.
inline constexpr auto kBitPixels = [] {
    std::array<std::array<uint8_t, 8>, 256> t{};
    for (int byte = 0; byte < 256; ++byte)
        for (int k = 0; k < 8; ++k) t[static_cast<size_t>(byte)][static_cast<size_t>(k)] = (byte >> (7 - k)) & 1;
    return t;
}();

// Eight pixels of 4 bits (the low bits of each byte) packed into four bytes, the first
// pixel in the first byte's high bits: each pair joined in its 16 bits, then the pairs'
// low bytes moved together.
inline void packNibbles(const uint8_t* pixels, uint8_t* out) {
    uint64_t v;
    std::memcpy(&v, pixels, 8);
    if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
    v &= 0x0F0F0F0F0F0F0F0Fu;
    uint64_t pairs = ((v & 0x00FF00FF00FF00FFu) << 4) | ((v >> 8) & 0x00FF00FF00FF00FFu);
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFu;
    pairs |= pairs >> 16;
    if constexpr (std::endian::native == std::endian::little) {
        const uint32_t four = static_cast<uint32_t>(pairs);
        std::memcpy(out, &four, 4);
    } else {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(pairs >> (8 * i));
    }
}

}  // namespace base
