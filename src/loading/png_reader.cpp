// SPDX-License-Identifier: MIT
#include "loading/png_reader.h"

#include <png.h>

#include <cstring>
#include <span>
#include <vector>

#include "loading/indexed_picture.h"

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr const char* kNoMemory = "not enough memory for the PNG decoder";

// What libpng reads from and decodes into. It lives outside the function that calls
// setjmp, so that what was decoded before a longjmp is still there after it.
struct PngDecode {
    std::span<const uint8_t> bytes;
    size_t position = 0;
    bool refused = false;  // a size beyond the bounds: refusal says so
    bool started = false;  // the rows are being decoded into pixels
    PngDecoded& out;
    ShrinkingPicture* shrink = nullptr;
    std::vector<uint8_t> line;      // one row on its way to shrink
    std::vector<uint8_t> gathered;  // an interlaced pass's pixels of that row
};

// A read that meets the end gets what is left and zeros, so that the rows in a cut
// chunk still decode; only a read from the end itself fails.
void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    size_t left = d->bytes.size() - d->position;
    if (count > left) {
        d->out.endReached = true;
        if (left == 0) png_error(png, "file ends early");
        std::memset(out + left, 0, count - left);
        count = left;
    }
    std::memcpy(out, d->bytes.data() + d->position, count);
    d->position += count;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    d->out.message = message != nullptr ? message : "";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The palette with its transparency composed over black.
void TakePalette(png_structp png, png_infop info, PngDecoded& d) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    for (int i = 0; i < count && i < 256; ++i) {
        int a = i < alphaCount ? alpha[i] : 255;
        auto over = [a](int c) { return static_cast<uint8_t>((c * a + 127) / 255); };
        d.palette.push_back({over(colours[i].red), over(colours[i].green), over(colours[i].blue)});
    }
}

// Row by row into the shrinking picture. An interlaced file's pass leaves its pixels in
// a full row and no others; those are gathered for the shrink, so that no row is kept.
bool ShrinkPng(png_structp png, png_infop info, PngDecode& in) {
    PngDecoded& d = in.out;
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t pixelBytes = d.indexed ? 1 : 4;
    if (png_get_rowbytes(png, info) != static_cast<size_t>(d.width) * pixelBytes) {
        png_error(png, "unexpected row layout");
    }
    StartShrinking(d.width, d.height, d.indexed, *in.shrink);
    in.shrink->palette = d.palette;
    in.line.assign(static_cast<size_t>(d.width) * pixelBytes, 0);
    in.gathered.assign(in.line.size(), 0);
    in.started = true;
    // Adam7: each pass's first column and row and the steps between them.
    static constexpr int kStartX[] = {0, 4, 0, 2, 0, 1, 0}, kStartY[] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int kStepX[] = {8, 8, 4, 4, 2, 2, 1}, kStepY[] = {8, 8, 8, 4, 4, 2, 2};
    for (size_t pass = 0; pass < static_cast<size_t>(passes); ++pass) {
        const bool interlaced = passes > 1;
        const int x0 = interlaced ? kStartX[pass] : 0, y0 = interlaced ? kStartY[pass] : 0;
        const int stepX = interlaced ? kStepX[pass] : 1, stepY = interlaced ? kStepY[pass] : 1;
        const int columns = x0 < d.width ? (d.width - x0 + stepX - 1) / stepX : 0;
        for (int y = 0; y < d.height; ++y) {
            png_read_row(png, in.line.data(), nullptr);
            if (y < y0 || (y - y0) % stepY != 0 || columns == 0) continue;  // not a row of the pass
            const uint8_t* pixels = in.line.data();
            if (interlaced) {
                for (size_t i = 0; i < static_cast<size_t>(columns); ++i) {
                    const size_t from = (static_cast<size_t>(x0) + i * static_cast<size_t>(stepX)) * pixelBytes;
                    std::memcpy(in.gathered.data() + i * pixelBytes, in.line.data() + from, pixelBytes);
                }
                pixels = in.gathered.data();
            }
            ShrinkRow(*in.shrink, y, x0, stepX, pixels, columns);
        }
    }
    return true;
}

// False when libpng gave up; the rows decoded until then stay in d.
bool DecodePng(png_structp png, png_infop info, PngDecode& in) {
    if (setjmp(png_jmpbuf(png))) return false;
    PngDecoded& d = in.out;
    png_set_read_fn(png, &in, ReadFromMemory);
    png_read_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    d.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    const int64_t across = png_get_image_width(png, info), down = png_get_image_height(png, info);
    d.shrunk = in.shrink != nullptr && ShrunkOnLoad(across, down);
    const std::optional<size_t> pictureBytes =
        d.shrunk ? (CheckedShrunkPicture(across, down, d.refusal) ? std::optional<size_t>(0) : std::nullopt)
                 : CheckedPictureBytes(across, down, d.indexed ? 1 : 4, d.refusal);
    if (!pictureBytes) {
        in.refused = true;
        return true;
    }
    if (d.indexed) {
        TakePalette(png, info, d);
        png_set_packing(png);  // one index a byte
    } else {
        png_set_expand(png);  // grey of 1 to 4 bits to 8, a tRNS colour to alpha
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // RGBA for every type
    }
    if (d.shrunk) return ShrinkPng(png, info, in);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = static_cast<size_t>(d.width) * (d.indexed ? 1 : 4);
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row layout");

    const auto height = static_cast<size_t>(d.height);
    d.pixels.assign(*pictureBytes, 0);
    in.started = true;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t y = 0; y < height; ++y) png_read_row(png, d.pixels.data() + rowBytes * y, nullptr);
    }
    return true;
}

}  // namespace

PngDecoded DecodePngBytes(std::span<const uint8_t> bytes, ShrinkingPicture* shrink) {
    PngDecoded d;
    if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) return d;
    PngDecode in{bytes, 0, false, false, d, shrink, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        d.outcome = PngOutcome::Bad;
        d.message = kNoMemory;
        return d;
    }
    bool complete = DecodePng(png, info, in);
    png_destroy_read_struct(&png, &info, nullptr);
    if (in.refused) {
        d.outcome = PngOutcome::BadSize;
    } else if (!in.started) {
        d.outcome = PngOutcome::Bad;
    } else {
        d.outcome = complete ? PngOutcome::Whole : PngOutcome::Incomplete;
    }
    return d;
}

ShowOutcome ReadPngPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    ShrinkingPicture shrink;
    PngDecoded d = DecodePngBytes(bytes, &shrink);
    switch (d.outcome) {
        case PngOutcome::NotPng: return UnreadablePicture("ERROR: Not a PNG file");
        case PngOutcome::BadSize: return d.refusal;
        case PngOutcome::Bad:
            if (d.message == kNoMemory) return UnreadablePicture("ERROR: Not enough memory for the PNG decoder");
            return UnreadablePicture(d.endReached ? "ERROR: PNG file ends early"
                                                  : "ERROR: Bad PNG file - " + d.message);
        default: break;
    }

    // Decoded: the file is not held beside the pixels (assigning {} would keep its memory).
    std::vector<uint8_t>().swap(bytes);
    outcome = d.shrunk ? ShowShrunkPicture(shrink) : ShowDecodedPicture(d);
    if (outcome.how == Shown::Refused) return outcome;
    if (d.outcome == PngOutcome::Incomplete) {
        outcome = PictureWarning(d.endReached ? "WARNING: File ends early - picture incomplete"
                                              : "WARNING: Bad PNG data - picture incomplete: " + d.message);
    }
    return outcome;
}
