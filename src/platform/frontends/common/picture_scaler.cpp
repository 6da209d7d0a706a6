// SPDX-License-Identifier: MIT
#include "platform/frontends/common/picture_scaler.h"
#include "base/integer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace pc {

namespace {

// a and b (0x00RRGGBB) mixed, b by weight / 256; red and blue side by side in one word.
uint32_t blend(uint32_t a, uint32_t b, int weight) {
    // The two weights add up to 256, so the shift by 8 divides by their sum: weight 0 gives a
    // exactly and 256 gives b.
    const auto w = static_cast<uint32_t>(weight), keep = 256 - w;
    // A weighted channel is at most 255 * 256 + 128, which fits in 16 bits, so blue never carries
    // into red and red stays within the word. The added 0x80 in each channel rounds to nearest,
    // and the mask drops the fractions.
    uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * w + 0x800080) >> 8) & 0xFF00FF;
    uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * w + 0x008000) >> 8) & 0x00FF00;
    return redBlue | green;
}

}  // namespace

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
        // memcmp has found a difference in this row, so both searches stop inside it without a
        // bounds check.
        size_t first = 0, last = stride - 1;
        while (a[first] == b[first]) ++first;
        while (a[last] == b[last]) --last;
        // Byte offsets become pixels: a first difference at byte 7, the green of pixel 2, gives 7
        // / 3 = 2.
        left = std::min(left, static_cast<int>(first / 3));
        right = std::max(right, static_cast<int>(last / 3));
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// One tap for each output pixel along one axis; columns and rows use the same arithmetic. With 2
// pixels onto 3, each is repeated twice, making 4. Output 1 has its centre at 1.5 * 4 / 3 - 0.5 =
// 1.5, between repeats 1 and 2, which belong to image pixels 0 and 1, so it blends them at weight
// 128. Outputs 0 and 2 fall within one image pixel and stay sharp.
std::vector<PictureScaler::Tap> PictureScaler::taps(int from, int to) {
    std::vector<Tap> result(static_cast<size_t>(std::max(to, 0)));
    if (from <= 0 || to <= 0) return result;
    // Rounded up, so the repeated image is never smaller than the target: 320 onto 800 repeats 3
    // times, to 960. When shrinking this is 1.
    const int repeat = std::max(1, (to + from - 1) / from);
    const int repeated = from * repeat;
    for (int o = 0; o < to; ++o) {
        // The centre of output pixel o on the repeated image.
        double u = (o + 0.5) * repeated / to - 0.5;
        u = std::clamp(u, 0.0, static_cast<double>(repeated - 1));
        // At an exact multiple the last centre falls on the last repeated pixel, so the neighbour
        // has to be held inside the image.
        int i0 = static_cast<int>(u);
        int i1 = std::min(i0 + 1, repeated - 1);
        Tap& tap = result[static_cast<size_t>(o)];
        tap.first = i0 / repeat;
        tap.second = i1 / repeat;
        tap.weight = tap.first == tap.second ? 0 : static_cast<int>(RoundHalfAway((u - i0) * 256));
        // A fraction too small to count must not leave a second pixel behind, or scale would
        // redraw this output pixel for changes that cannot show in it.
        if (tap.weight == 0) tap.second = tap.first;
    }
    return result;
}

void PictureScaler::setSizes(int imageWidth, int imageHeight, int width, int height) {
    // The output size is read back from the lengths of the tables, so a repeated call with the
    // same sizes costs nothing.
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
    // setSizes must have been given this image's size first; otherwise nothing is drawn and the
    // empty rectangle says so.
    if (image.width != imageWidth_ || image.height != imageHeight_ || columns_.empty() || rows_.empty() ||
        image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return {};
    }
    // The first and last output positions whose tap touches image pixels from..to-1, or -1 for
    // both. Taps advance steadily with the output, so the positions in between are touched too.
    auto reach = [](const std::vector<Tap>& taps, int from, int to) {
        int first = -1, last = -1;
        for (int o = 0; o < static_cast<int>(taps.size()); ++o) {
            const Tap& t = taps[static_cast<size_t>(o)];
            if (t.second < from || t.first >= to) continue;
            if (first < 0) first = o;
            last = o;
        }
        return std::pair{first, last};
    };
    auto [x0, x1] = reach(columns_, changed.x, changed.x + changed.width);
    auto [y0, y1] = reach(rows_, changed.y, changed.y + changed.height);
    // When shrinking, a change may reach no output at all: 4 columns onto 1 blend only columns 1
    // and 2, so a change in column 0 is not seen.
    if (x0 < 0 || y0 < 0) return {};
    // Two passes: each image row needed is scaled across once, then output rows blend
    // two of those.
    const int top = rows_[static_cast<size_t>(y0)].first, bottom = rows_[static_cast<size_t>(y1)].second;
    const size_t span = static_cast<size_t>(x1 - x0 + 1);
    // Holds only image rows top..bottom and output columns x0..x1, hence the subtractions wherever
    // it is indexed. The rows may include unchanged ones that a changed row is blended with.
    std::vector<uint32_t> across(static_cast<size_t>(bottom - top + 1) * span);
    const size_t imageStride = static_cast<size_t>(image.width) * 3;
    for (int r = top; r <= bottom; ++r) {
        const uint8_t* row = image.rgb.data() + static_cast<size_t>(r) * imageStride;
        uint32_t* line = across.data() + static_cast<size_t>(r - top) * span;
        for (int x = x0; x <= x1; ++x) {
            const Tap& column = columns_[static_cast<size_t>(x)];
            const uint8_t* a = row + column.first * 3;
            uint32_t left = (uint32_t{a[0]} << 16) | (uint32_t{a[1]} << 8) | a[2];
            if (column.weight == 0) {
                line[x - x0] = left;
                continue;
            }
            const uint8_t* b = row + column.second * 3;
            uint32_t right = (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
            line[x - x0] = blend(left, right, column.weight);
        }
    }
    for (int y = y0; y <= y1; ++y) {
        const Tap& row = rows_[static_cast<size_t>(y)];
        const uint32_t* upper = across.data() + static_cast<size_t>(row.first - top) * span;
        const uint32_t* lower = across.data() + static_cast<size_t>(row.second - top) * span;
        // out is the top left of the whole picture, not of the changed part, so the full offset is
        // applied here.
        uint32_t* line = out + static_cast<ptrdiff_t>(y) * stride + x0;
        if (row.weight == 0) {
            std::memcpy(line, upper, span * sizeof(uint32_t));
            continue;
        }
        for (size_t x = 0; x < span; ++x) line[x] = blend(upper[x], lower[x], row.weight);
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace pc
