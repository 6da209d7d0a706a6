// SPDX-License-Identifier: MIT
#include "platform/frontends/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace pc {

// Scales an RGB image to another size and redraws only what a change touches. changedPixels
// compares two images and gives the smallest rectangle that holds their differences. setSizes
// works out, for each output column and row, which two source pixels it mixes and in what share;
// scale then uses those tables to redraw the output pixels that depend on the rectangle. setSizes
// has to come first with the size of the image being scaled, or scale draws nothing and returns an
// empty rectangle.
PixelRect changedPixels(const RgbImage& before, const RgbImage& after) {
    if (before.width != after.width || before.height != after.height || before.rgb.size() != after.rgb.size()) {
        return {0, 0, after.width, after.height};
    }
    const size_t stride = static_cast<size_t>(after.width) * 3;
    int top = -1, bottom = -1, left = after.width, right = -1;
    for (int y = 0; y < after.height; ++y) {
        const uint8_t* a = before.rgb.data() + static_cast<size_t>(y) * stride;
        const uint8_t* b = after.rgb.data() + static_cast<size_t>(y) * stride;
        if (std::memcmp(a, b, stride) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        // The rows are known to differ, so both searches stop inside the row without a bounds
        // test. Dividing by 3 turns a byte into its pixel: byte 7 belongs to pixel 2.
        size_t first = 0, last = stride - 1;
        while (a[first] == b[first]) ++first;
        while (a[last] == b[last]) --last;
        left = std::min(left, static_cast<int>(first / 3));
        right = std::max(right, static_cast<int>(last / 3));
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<PictureScaler::Tap> PictureScaler::taps(int from, int to) {
    std::vector<Tap> result(static_cast<size_t>(std::max(to, 0)));
    if (from <= 0 || to <= 0) return result;
    // Each source pixel is first thought of as repeated until the image is at least as large as
    // the output, then that is sampled linearly, so only outputs on a border between pixels are
    // mixed. From 320 to 800 repeat is 3 and repeated 960: output 1 lies at 1.3, wholly in source
    // pixel 0, while output 2 lies at 2.5 and takes half each of pixels 0 and 1 (weight 128).
    const int repeat = std::max(1, (to + from - 1) / from);
    const int repeated = from * repeat;
    for (int o = 0; o < to; ++o) {
        // The centre of output pixel o on the repeated image.
        double u = (o + 0.5) * repeated / to - 0.5;
        u = std::clamp(u, 0.0, static_cast<double>(repeated - 1));
        int i0 = static_cast<int>(u);
        int i1 = std::min(i0 + 1, repeated - 1);
        Tap& tap = result[static_cast<size_t>(o)];
        tap.first = i0 / repeat;
        tap.second = i1 / repeat;
        tap.weight = tap.first == tap.second ? 0 : static_cast<int>(std::lround((u - i0) * 256));
        // A second pixel with no share is dropped, so that a change in it does not cause this
        // output to be redrawn.
        if (tap.weight == 0) tap.second = tap.first;
    }
    return result;
}

void PictureScaler::setSizes(int imageWidth, int imageHeight, int width, int height) {
    // With the sizes unchanged the tables are kept, so calling this for each frame costs little.
    if (imageWidth == imageWidth_ && imageHeight == imageHeight_ && width == this->width() &&
        height == this->height()) {
        return;
    }
    imageWidth_ = imageWidth;
    imageHeight_ = imageHeight;
    columns_ = taps(imageWidth, width);
    rows_ = taps(imageHeight, height);
}

PixelRect PictureScaler::scale(const RgbImage& image, PixelRect changed, uint32_t* out, int stride) const {
    if (image.width != imageWidth_ || image.height != imageHeight_ || columns_.empty() || rows_.empty() ||
        image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return {};
    }
    // First and last output position that uses a source pixel in [from, to), or -1 for none. From
    // 320 to 800 a change in column 1 gives outputs 2 to 4, where 2 is included for its half
    // share.
    auto span = [](const std::vector<Tap>& taps, int from, int to) {
        int first = -1, last = -1;
        for (int o = 0; o < static_cast<int>(taps.size()); ++o) {
            const Tap& t = taps[static_cast<size_t>(o)];
            if (t.second < from || t.first >= to) continue;
            if (first < 0) first = o;
            last = o;
        }
        return std::pair{first, last};
    };
    auto [x0, x1] = span(columns_, changed.x, changed.x + changed.width);
    auto [y0, y1] = span(rows_, changed.y, changed.y + changed.height);
    if (x0 < 0 || y0 < 0) return {};
    const uint8_t* pixels = image.rgb.data();
    const size_t imageStride = static_cast<size_t>(image.width) * 3;
    for (int y = y0; y <= y1; ++y) {
        const Tap& row = rows_[static_cast<size_t>(y)];
        const uint8_t* upper = pixels + static_cast<size_t>(row.first) * imageStride;
        const uint8_t* lower = pixels + static_cast<size_t>(row.second) * imageStride;
        const int wy = row.weight;
        // The stride counts pixels, not bytes, and out is the top left of the whole output, not of
        // the changed part.
        uint32_t* line = out + static_cast<ptrdiff_t>(y) * stride;
        for (int x = x0; x <= x1; ++x) {
            const Tap& column = columns_[static_cast<size_t>(x)];
            const uint8_t* a = upper + column.first * 3;
            const uint8_t* b = upper + column.second * 3;
            const uint8_t* c = lower + column.first * 3;
            const uint8_t* d = lower + column.second * 3;
            const int wx = column.weight;
            uint32_t pixel = 0;
            for (int k = 0; k < 3; ++k) {
                int top = a[k] * (256 - wx) + b[k] * wx;
                int bottom = c[k] * (256 - wx) + d[k] * wx;
                // Two weights out of 256 multiply to 65536, so the shift by 16 brings the sum back
                // to 0-255 and 1 << 15 rounds it. The largest sum, 255 * 65536 + 32768, fits an
                // int.
                int value = (top * (256 - wy) + bottom * wy + (1 << 15)) >> 16;
                // Red goes in first and ends in bits 16-23, with green and blue below it and the
                // top byte zero.
                pixel = (pixel << 8) | static_cast<uint32_t>(value);
            }
            line[x] = pixel;
        }
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace pc
