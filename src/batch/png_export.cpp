// SPDX-License-Identifier: MIT
#include "batch/png_export.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/frontends/screenshot.h"

namespace batch {
namespace {

// The colours a mode can show; the palette of the PNG has that many entries.
int modeColours(int mode) {
    switch (mode) {
        case 2:
        case 11: return 2;
        case 1: return 4;
        case 13: return 256;
        default: return 16;  // text mode and the 16-colour planar modes
    }
}

void appendColour(std::vector<uint8_t>& palette, const pc::Rgb6& c) {
    palette.push_back(pc::widen6(c.red));
    palette.push_back(pc::widen6(c.green));
    palette.push_back(pc::widen6(c.blue));
}

// Text mode: the rendered cells, each pixel the first of the 16 text colours it shows.
void textImage(const pc::Frame& frame, IndexedImage& image) {
    pc::RgbImage rgb = pc::renderFrame(frame);
    image.width = rgb.width;
    image.height = rgb.height;
    for (int i = 0; i < 16; ++i) appendColour(image.palette, frame.palette[i]);
    image.pixels.resize(static_cast<size_t>(rgb.width) * static_cast<size_t>(rgb.height));
    uint8_t last = 0;
    for (size_t p = 0; p < image.pixels.size(); ++p) {
        const uint8_t* c = rgb.rgb.data() + p * 3;
        if (std::memcmp(c, image.palette.data() + last * 3, 3) != 0) {
            for (uint8_t i = 0; i < 16; ++i) {
                if (std::memcmp(c, image.palette.data() + i * 3, 3) == 0) {
                    last = i;
                    break;
                }
            }
        }
        image.pixels[p] = last;
    }
}

int bitDepth(size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

// One row of one-byte indices packed at the depth, leftmost pixel in the high bits.
void packRow(const uint8_t* in, int width, int depth, std::vector<uint8_t>& out) {
    if (depth == 8) {
        out.assign(in, in + width);
        return;
    }
    out.assign((static_cast<size_t>(width) * static_cast<size_t>(depth) + 7) / 8, 0);
    const int perByte = 8 / depth;
    for (int x = 0; x < width; ++x) {
        int shift = 8 - depth * (x % perByte + 1);
        out[static_cast<size_t>(x / perByte)] |= static_cast<uint8_t>(in[x] << shift);
    }
}

struct PngFailure {
    char message[200] = "";
};

void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The PNG stream into an open file; an error text, empty on success. Kept apart from
// the file handling because setjmp does not mix with objects that have destructors.
std::string encode(const IndexedImage& image, const std::vector<std::vector<uint8_t>>& rows, int depth, FILE* file) {
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (png == nullptr) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return failure.message[0] != '\0' ? failure.message : "cannot write the PNG";
    }
    png_init_io(png, file);
    // Flat pixel art at 1 to 8 bits a pixel: runs of one colour, which filters would
    // only turn into noise. Level 5 costs two thirds of zlib's default 6 for files a
    // few per cent larger; below 4 they grow by a quarter or more.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 5);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_color> colours(image.palette.size() / 3);
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2]};
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // Pixels a unit: a pixel aspectWidth wide and aspectHeight high has the inverse counts.
    png_set_pHYs(png, info, image.aspectHeight, image.aspectWidth, PNG_RESOLUTION_UNKNOWN);
    std::vector<png_bytep> pointers(rows.size());
    for (size_t y = 0; y < rows.size(); ++y) pointers[y] = const_cast<png_bytep>(rows[y].data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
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

bool pictureImage(const pc::Frame& frame, int minX, int minY, int maxX, int maxY, IndexedImage& image) {
    image = IndexedImage{};
    if (frame.text) {
        textImage(frame, image);
        pixelAspect(image.width, image.height, image.aspectWidth, image.aspectHeight);
        return image.width > 0 && image.height > 0;
    }
    const int width = frame.width, height = frame.height;
    if (width <= 0 || height <= 0 || frame.pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return false;
    }
    int x0 = minX < 0 ? 0 : minX, y0 = minY < 0 ? 0 : minY;
    int x1 = maxX >= width ? width - 1 : maxX, y1 = maxY >= height ? height - 1 : maxY;
    if (x0 > x1 || y0 > y1) return false;
    image.width = x1 - x0 + 1;
    image.height = y1 - y0 + 1;
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    int highest = 0;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = frame.pixels.data() + static_cast<size_t>(y0 + y) * width + x0;
        uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * image.width;
        std::memcpy(out, in, static_cast<size_t>(image.width));
        for (int x = 0; x < image.width; ++x) highest = out[x] > highest ? out[x] : highest;
    }
    int colours = modeColours(frame.mode);
    if (highest >= colours) colours = highest + 1;
    for (int i = 0; i < colours; ++i) appendColour(image.palette, frame.palette[static_cast<size_t>(i)]);
    pixelAspect(width, height, image.aspectWidth, image.aspectHeight);
    return true;
}

IndexedImage stretchToFourThirds(const IndexedImage& image, int screenWidth, int screenHeight) {
    IndexedImage out = image;
    out.aspectWidth = out.aspectHeight = 1;
    if (screenWidth <= 0 || screenHeight <= 0 || image.height <= 0) return out;
    // The screen's rows become 3/4 of its width; the picture's rows in proportion.
    long long rows = (2LL * image.height * 3 * screenWidth + 4LL * screenHeight) / (8LL * screenHeight);
    out.height = static_cast<int>(rows < 1 ? 1 : rows);
    const size_t stride = static_cast<size_t>(image.width);
    out.pixels.resize(stride * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // The source row under the middle of the output row.
        int from = static_cast<int>((2LL * y + 1) * image.height / (2LL * out.height));
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * stride, image.pixels.data() + static_cast<size_t>(from) * stride,
                    stride);
    }
    return out;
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
        packRow(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width, depth, rows[static_cast<size_t>(y)]);
    }

    size_t slash = path.rfind('/');
    std::string partial = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".qel-png-XXXXXX";
    int fd = mkstemp(partial.data());
    if (fd < 0) return std::string("cannot create a file beside ") + path + ": " + std::strerror(errno);
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(partial.c_str());
        return std::strerror(errno);
    }
    std::string error = encode(image, rows, depth, file);
    if (std::fclose(file) != 0 && error.empty()) error = std::strerror(errno);
    // mkstemp makes the file 0600; a picture is as readable as any other new file.
    mode_t mask = umask(0);
    umask(mask);
    if (error.empty() && chmod(partial.c_str(), 0666 & ~mask) != 0) error = std::strerror(errno);
    if (error.empty() && std::rename(partial.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    if (!error.empty()) unlink(partial.c_str());
    return error;
}

}  // namespace batch
