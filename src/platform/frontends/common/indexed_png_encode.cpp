// SPDX-License-Identifier: MIT
#include "platform/frontends/common/indexed_png_encode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace pc {
namespace {

struct PngFailure {
    char message[200] = "";
};

void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

// Kept apart from the file handling because setjmp does not mix with objects that have
// destructors.
std::string encodeIndexedPng(const IndexedImage& image, const std::vector<std::vector<uint8_t>>& rows, int depth,
                             FILE* file) {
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
    // only turn into noise. Level 3, the slowest of zlib's greedy levels, compresses
    // the sample pictures and a dithered plasma in 55-60 % of level 5's time into files
    // 0-25 % larger (as small as level 4's); the writing is most of a conversion.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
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

}  // namespace pc
