// SPDX-License-Identifier: MIT
// The PNG files of the web build, the palette ones of the batch and the RGB ones of
// screenshots: the same chunks as natively, the rows unfiltered, compressed by the
// page's deflate library.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "platform/frontends/common/indexed_png_encode.h"
#include "platform/frontends/common/png_bytes.h"

// The zlib stream of the bytes: a malloc'd buffer and its size in *size, or null.
EM_JS(uint8_t*, qel_web_zlib, (const uint8_t* bytes, int count, int* size), {
    const packed = self.qelZlib(HEAPU8.subarray(bytes, bytes + count));
    const out = _malloc(packed.length);
    if (!out) return 0;
    HEAPU8.set(packed, out);
    HEAP32[size >> 2] = packed.length;
    return out;
});

namespace pc {
namespace {

// Returns the running register, not the finished CRC: the closing inversion is left to putChunk.
// The default start of all ones is the first half of the PNG rule. Passing an earlier result as
// crc carries on over further bytes.
uint32_t crc32(const uint8_t* data, size_t count, uint32_t crc = 0xFFFFFFFFu) {
    // Built once, at the first call. Entry n is what eight single-bit steps make of the byte n, so
    // the loop below can take a whole byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// PNG numbers are stored high byte first whatever the host's order: 0x01020304 goes out as 1, 2,
// 3, 4.
void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends length, type, data and CRC. The type must have four characters to read, as exactly four
// are copied. The length counts the data alone, while the CRC covers type and data.
void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    // An index rather than a pointer, because the inserts below may move the vector's storage.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBigEndian(png, crc32(png.data() + start, png.size() - start) ^ 0xFFFFFFFFu);
}

// The IDAT chunk of unfiltered rows; false when memory runs out.
bool putImageData(std::vector<uint8_t>& png, const std::vector<uint8_t>& raw) {
    int size = 0;
    uint8_t* packed = qel_web_zlib(raw.data(), static_cast<int>(raw.size()), &size);
    if (packed == nullptr) return false;
    std::vector<uint8_t> data(packed, packed + size);
    // The buffer came from malloc on the JavaScript side and belongs to this function, so it is
    // released once copied.
    std::free(packed);
    putChunk(png, "IDAT", data);
    return true;
}

std::vector<uint8_t> signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

}  // namespace

std::vector<uint8_t> pngBytes(const RgbImage& image, bool screenAspect) {
    // The signs are tested first, since a negative size cast to size_t would become huge. A 320 by
    // 200 image needs 192000 bytes; surplus bytes are ignored.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return {};
    }
    std::vector<uint8_t> png = signature();
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header, static_cast<uint32_t>(image.height));
    // Eight bits a sample, colour type 2 (RGB), then the standard compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(png, "IHDR", header);
    if (screenAspect) {
        // On a 4:3 screen 3 * width pixels across match 4 * height down.
        uint32_t across = 3u * static_cast<uint32_t>(image.width), down = 4u * static_cast<uint32_t>(image.height);
        // 320 by 200 gives 960 and 800, divisor 160, so 6 across to 5 down: pixels taller than
        // wide.
        uint32_t divisor = std::gcd(across, down);
        std::vector<uint8_t> aspect;
        putBigEndian(aspect, across / divisor);
        putBigEndian(aspect, down / divisor);
        // Unit 0 means that the two numbers are only a ratio, not a physical resolution.
        aspect.push_back(0);
        putChunk(png, "pHYs", aspect);
    }
    const size_t stride = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> raw;
    // Each row takes one byte more than its pixels, for the filter type in front.
    raw.reserve((stride + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    if (!putImageData(png, raw)) return {};
    putChunk(png, "IEND", {});
    return png;
}

// Returns an empty string on success, otherwise the reason. The rows must already be packed at
// depth bits a pixel, as they are copied unchanged. The file stays open for the caller.
std::string encodeIndexedPng(const IndexedImage& image, const std::vector<std::vector<uint8_t>>& rows, int depth,
                             FILE* file) {
    std::vector<uint8_t> png = signature();
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {static_cast<uint8_t>(depth), 3, 0, 0, 0});
    putChunk(png, "IHDR", header);
    // The palette has to come before the image data that refers to it.
    putChunk(png, "PLTE", image.palette);
    // Pixels per unit across and down: a pixel's width against its height, inverted.
    std::vector<uint8_t> aspect;
    // A pixel 5 wide and 6 high is stored as 6 across, 5 down.
    putBigEndian(aspect, image.aspectHeight);
    putBigEndian(aspect, image.aspectWidth);
    aspect.push_back(0);
    putChunk(png, "pHYs", aspect);
    std::vector<uint8_t> raw;
    for (const auto& row : rows) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), row.begin(), row.end());
    }
    if (!putImageData(png, raw)) return "not enough memory";
    putChunk(png, "IEND", {});
    // The whole PNG is assembled before this single write, so running out of memory while
    // compressing leaves the file untouched.
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) return "cannot write the file";
    return {};
}

}  // namespace pc
