// SPDX-License-Identifier: MIT
#include "platform/frontends/common/png_bytes.h"

#include <png.h>
#include <zlib.h>

#include <numeric>

namespace pc {
namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A pHYs chunk after the header (always the first chunk, 33 bytes in): on a 4:3
// screen a pixel is 4/width wide and 3/height high, so there are 3 * width pixels
// across for every 4 * height down, in units of no particular size.
void insertAspect(std::vector<uint8_t>& png, int width, int height) {
    constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
    if (png.size() < kAfterHeader) return;
    uint32_t across = 3u * static_cast<uint32_t>(width), down = 4u * static_cast<uint32_t>(height);
    uint32_t divisor = std::gcd(across, down);
    std::vector<uint8_t> chunk;
    putBigEndian(chunk, 9);
    for (char c : {'p', 'H', 'Y', 's'}) chunk.push_back(static_cast<uint8_t>(c));
    putBigEndian(chunk, across / divisor);
    putBigEndian(chunk, down / divisor);
    chunk.push_back(0);  // unit unknown: an aspect only
    uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    putBigEndian(chunk, static_cast<uint32_t>(crc));
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
}

// The PNG file of an image, as bytes; empty when it cannot be made.
}  // namespace

std::vector<uint8_t> pngBytes(const RgbImage& image, bool screenAspect) {
    std::vector<uint8_t> bytes;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return bytes;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    bool ok = png_image_write_get_memory_size(png, size, 0, image.rgb.data(), 0, nullptr) != 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr) != 0;
        bytes.resize(size);
    }
    png_image_free(&png);
    if (!ok) bytes.clear();
    if (ok && screenAspect) insertAspect(bytes, image.width, image.height);
    return bytes;
}

}  // namespace pc
