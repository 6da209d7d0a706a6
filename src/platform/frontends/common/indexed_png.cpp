// SPDX-License-Identifier: MIT
#include "platform/frontends/common/indexed_png.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "base/bit_rows.h"
#include "platform/dos/staging.h"
#include "platform/frontends/common/indexed_png_encode.h"

namespace pc {
namespace {

int bitDepth(size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

// One row of one-byte indices packed at the depth, leftmost pixel in the high bits.
void packRow(const uint8_t* in, int width, int depth, std::vector<uint8_t>& out) {
    if (depth == 8) {
        out.assign(in, in + width);
        return;
    }
    const int perByte = 8 / depth;
    const uint8_t mask = static_cast<uint8_t>((1 << depth) - 1);
    out.assign((static_cast<size_t>(width) * static_cast<size_t>(depth) + 7) / 8, 0);
    uint8_t* to = out.data();
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One bit a pixel, eight at once: each byte's low bit multiplied into the top
        // byte, the first pixel highest.
        for (; depth == 1 && x + 8 <= width; x += 8) {
            uint64_t eight;
            std::memcpy(&eight, in + x, 8);
            *to++ = static_cast<uint8_t>(((eight & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
        }
    }
    for (; depth == 4 && x + 8 <= width; x += 8, to += 4) base::packNibbles(in + x, to);
    for (; x + perByte <= width; x += perByte) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k) byte = (byte << depth) | (in[x + k] & mask);
        *to++ = static_cast<uint8_t>(byte);
    }
    if (x < width) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k) byte = (byte << depth) | (x + k < width ? in[x + k] & mask : 0);
        *to = static_cast<uint8_t>(byte);
    }
}

}  // namespace

void pixelAspect(int width, int height, uint32_t& aspectWidth, uint32_t& aspectHeight) {
    // A pixel is (4 / width) wide and (3 / height) high: 4 * height against 3 * width.
    uint32_t w = 4u * static_cast<uint32_t>(height > 0 ? height : 1);
    uint32_t h = 3u * static_cast<uint32_t>(width > 0 ? width : 1);
    uint32_t g = std::gcd(w, h);
    aspectWidth = w / g;
    aspectHeight = h / g;
}

std::string writeIndexedPng(const IndexedImage& image, const std::string& path) {
    const size_t entries = image.palette.size() / 3;
    if (image.width <= 0 || image.height <= 0 || entries == 0 || entries > 256 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        return "no picture to write";
    }
    const int depth = bitDepth(entries);
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        packRow(image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width), image.width, depth,
                rows[static_cast<size_t>(y)]);
    }
    return writePackedPng(image, rows, path);
}

int pngBitDepth(size_t colours) { return bitDepth(colours); }

std::string writePackedPng(const IndexedImage& image, const std::vector<std::vector<uint8_t>>& rows,
                           const std::string& path) {
    const size_t entries = image.palette.size() / 3;
    const int depth = bitDepth(entries);
    const size_t rowBytes = (static_cast<size_t>(image.width) * static_cast<size_t>(depth) + 7) / 8;
    if (image.width <= 0 || image.height <= 0 || entries == 0 || entries > 256 ||
        rows.size() != static_cast<size_t>(image.height) ||
        std::any_of(rows.begin(), rows.end(),
                    [&](const std::vector<uint8_t>& row) { return row.size() != rowBytes; })) {
        return "no picture to write";
    }

    // An existing file is replaced only when the DOS writers would replace it: a plain
    // file with a write bit, never a link (which would be replaced, not followed, but
    // is someone else's name for a file).
    mode_t mode = 0;
    switch (replaceable(path, mode)) {
        case 0: break;
        case ELOOP: return "it is a link";
        case EACCES: return "it is read-only";
        default: return "it is not a plain file";
    }
    StagedFile staged;
    if (int err = createStaged(path, mode, staged)) return std::strerror(err);
    FILE* file = fdopen(staged.fd, "wb");
    if (file == nullptr) {
        std::string error = std::strerror(errno);
        abandonStaged(staged);
        return error;
    }
    std::string error = encodeIndexedPng(image, rows, depth, file);
    if (!error.empty()) {
        abandonStagedStream(staged, file);
        return error;
    }
    if (int err = commitStagedStream(staged, file)) error = std::strerror(err);
    return error;
}

}  // namespace pc
