// SPDX-License-Identifier: MIT
#include "platform/frontends/terminal/images.h"
#include "base/integer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace pc::term {
namespace {

// Turns a palette-indexed frame into what a terminal can draw. framePixels and framePalette unpack
// the frame, averageScale and nearestScale resize it, and appendSixel and appendKittyImage encode
// it onto the end of the caller's string; fitScreen works out which cells the picture should
// cover. No state is kept between calls. The scalers and encoders first check that the pixel array
// covers the stated size, and give zeroed output or append nothing if it does not, so their inner
// loops can index without checks.
void appendNumber(std::string& out, long value) { out += std::to_string(value); }

// Points in a width x height picture; 0 for a negative size.
size_t area(int width, int height) {
    // Tested before the casts, because a negative int turned into size_t would become a huge
    // count. Callers treat 0 as "nothing to draw".
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// The source span [first, last) that output point i of n covers when n points stand
// for size pixels: at least one pixel, so enlarging repeats pixels.
struct Span {
    int first, last;
};

// n must be positive, which averageScale ensures before it calls. Shrinking 5 pixels to 2 points
// gives [0,2) and [2,5), with no gap or overlap; enlarging 2 to 4 gives [0,1), [0,1), [1,2),
// [1,2).
std::vector<Span> spans(int size, int n) {
    std::vector<Span> result(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int first = static_cast<int>(static_cast<long>(i) * size / n);
        int last = static_cast<int>(static_cast<long>(i + 1) * size / n);
        result[static_cast<size_t>(i)] = {first, std::max(last, first + 1)};
    }
    return result;
}

// A run of the same sixel character: "!count" pays off from four on.
void appendRun(std::string& out, char sixel, long count) {
    // "!4" and the character take three bytes instead of four; for a run of three the two forms
    // are equally long.
    if (count > 3) {
        out += '!';
        appendNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const uint8_t* data, size_t size) {
    std::string out;
    // The exact length, since every started group of three bytes becomes four characters: 4 bytes
    // give (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < size; i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // One byte left over gives two characters and "==", two bytes give three characters and "=".
    if (i < size) {
        uint32_t v = uint32_t{data[i]} << 16;
        if (i + 1 < size) v |= uint32_t{data[i + 1]} << 8;
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

// Starts from the full height and falls back to the full width if that is too wide. With cells
// twice as high as wide, 80 x 25 gives 67 x 25 at column 6, while 40 x 25 gives 40 x 15 at row 5.
// An area without cells gives an empty rectangle.
CellRect fitScreen(int columns, int rows, double cellAspect) {
    if (columns < 1 || rows < 1) return {};
    // Phrased as a negation so that NaN, which fails both comparisons, also falls back to 2.0.
    if (!(cellAspect > 0.1 && cellAspect < 10)) cellAspect = 2.0;
    // width in cells * 1 : height in cells * cellAspect = 4 : 3
    int height = rows;
    int width = static_cast<int>(RoundHalfAway(height * cellAspect * 4.0 / 3.0));
    if (width > columns) {
        width = columns;
        height = static_cast<int>(RoundHalfAway(width * 3.0 / (4.0 * cellAspect)));
        // One column at aspect 2.0 would round to a height of 0, so at least one row is kept.
        height = std::clamp(height, 1, rows);
    }
    width = std::max(width, 1);
    return {(columns - width) / 2, (rows - height) / 2, width, height};
}

std::array<Rgb8, 256> framePalette(const Frame& frame) {
    std::array<Rgb8, 256> palette;
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = toRgb8(frame.palette[i]);
    return palette;
}

std::vector<uint8_t> framePixels(const Frame& frame) {
    size_t count = area(frame.width, frame.height);
    std::vector<uint8_t> pixels(count, 0);
    // Copies no more than either side holds: a short frame leaves the zeros at the end, and
    // surplus pixels are dropped.
    std::copy_n(frame.pixels.begin(), std::min(count, frame.pixels.size()), pixels.begin());
    return pixels;
}

// Adds up the palette colours under each output point, then divides by their number. The result
// has width x height entries even when the source is unusable; they are then all black.
std::vector<Rgb8> averageScale(const std::vector<uint8_t>& pixels, int sourceWidth, int sourceHeight,
                               const std::array<Rgb8, 256>& palette, int width, int height) {
    std::vector<Rgb8> out(area(width, height));
    if (out.empty() || area(sourceWidth, sourceHeight) == 0 || pixels.size() < area(sourceWidth, sourceHeight)) {
        return out;
    }
    std::vector<Span> xs = spans(sourceWidth, width), ys = spans(sourceHeight, height);
    auto w = static_cast<size_t>(width), sw = static_cast<size_t>(sourceWidth);
    // Red, green and blue totals for one output row, cleared and reused for the next. 32 bits are
    // enough for about 16 million source pixels per point.
    std::vector<uint32_t> sums(w * 3);
    for (size_t oy = 0; oy < ys.size(); ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = ys[oy].first; sy < ys[oy].last; ++sy) {
            const uint8_t* row = pixels.data() + static_cast<size_t>(sy) * sw;
            for (size_t ox = 0; ox < w; ++ox) {
                uint32_t* sum = &sums[ox * 3];
                for (int sx = xs[ox].first; sx < xs[ox].last; ++sx) {
                    Rgb8 c = palette[row[sx]];
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                }
            }
        }
        for (size_t ox = 0; ox < w; ++ox) {
            // At least 1, because no span is empty, so the division below cannot be by zero.
            auto n = static_cast<uint32_t>((xs[ox].last - xs[ox].first) * (ys[oy].last - ys[oy].first));
            const uint32_t* sum = &sums[ox * 3];
            // Adding half of n rounds to the nearest value: a total of 7 over 4 pixels gives (7 +
            // 2) / 4 = 2, not 1.
            auto mean = [n](uint32_t total) { return static_cast<uint8_t>((total + n / 2) / n); };
            out[oy * w + ox] = {mean(sum[0]), mean(sum[1]), mean(sum[2])};
        }
    }
    return out;
}

// Picks one source pixel per point instead of mixing, since the mean of two indices would be an
// unrelated colour. An unusable source gives all zeros.
std::vector<uint8_t> nearestScale(const std::vector<uint8_t>& pixels, int sourceWidth, int sourceHeight, int width,
                                  int height) {
    std::vector<uint8_t> out(area(width, height));
    if (out.empty() || area(sourceWidth, sourceHeight) == 0 || pixels.size() < area(sourceWidth, sourceHeight)) {
        return out;
    }
    // The source columns are the same for every row, so they are worked out once. From 320 to 640
    // they run 0, 0, 1, 1 and so on.
    std::vector<size_t> xs(static_cast<size_t>(width));
    for (size_t x = 0; x < xs.size(); ++x) xs[x] = x * static_cast<size_t>(sourceWidth) / xs.size();
    uint8_t* dst = out.data();
    for (int y = 0; y < height; ++y) {
        auto sy = static_cast<size_t>(static_cast<long>(y) * sourceHeight / height);
        const uint8_t* row = pixels.data() + sy * static_cast<size_t>(sourceWidth);
        for (size_t x : xs) *dst++ = row[x];
    }
    return out;
}

// Makes two passes over the rows: the first gives each colour a register, the second writes the
// bands. Rows are counted from the top of the whole picture, so pixels must reach at least to
// bottom.
void appendSixel(std::string& out, const std::vector<uint8_t>& pixels, int width, int top, int bottom,
                 const std::array<Rgb8, 256>& palette) {
    if (top < 0 || bottom <= top || area(width, bottom) == 0 || pixels.size() < area(width, bottom)) {
        return;
    }
    auto w = static_cast<size_t>(width);
    auto at = [&](size_t x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };

    // Registers in order of first use.
    std::array<int, 256> reg;
    // reg leads from palette index to register and colours leads back; -1 means not seen yet.
    reg.fill(-1);
    std::vector<int> colours;
    for (int y = top; y < bottom; ++y) {
        for (size_t x = 0; x < w; ++x) {
            uint8_t c = at(x, y);
            if (reg[c] < 0) {
                reg[c] = static_cast<int>(colours.size());
                colours.push_back(c);
            }
        }
    }

    // P2 = 1: bits left at zero keep what is on the screen, so a strip of rows can be
    // redrawn without touching the rows around it.
    out += "\x1bP0;1;0q\"1;1;";
    appendNumber(out, width);
    out += ';';
    appendNumber(out, bottom - top);
    for (size_t r = 0; r < colours.size(); ++r) {
        Rgb8 c = palette[static_cast<size_t>(colours[r])];
        out += '#';
        appendNumber(out, static_cast<long>(r));
        out += ";2;";
        // Sixel components are percentages, rounded here to the nearest: 255 gives 100 and 170
        // gives 67.
        appendNumber(out, (c.red * 100 + 127) / 255);
        out += ';';
        appendNumber(out, (c.green * 100 + 127) / 255);
        out += ';';
        appendNumber(out, (c.blue * 100 + 127) / 255);
    }

    // Each band of six rows: one line of sixels per colour present in it.
    std::vector<uint8_t> bits;
    // The place of each palette index among this band's colours, or -1. bits holds one line of w
    // bytes per place and grows when a new colour turns up.
    std::array<int, 256> slot;
    std::vector<int> bandColours;
    for (int y = top; y < bottom; y += 6) {
        // The last band may be shorter; the bits of its absent rows stay zero and so draw nothing.
        int rows = std::min(6, bottom - y);
        slot.fill(-1);
        bandColours.clear();
        bits.clear();
        for (int k = 0; k < rows; ++k) {
            for (size_t x = 0; x < w; ++x) {
                uint8_t c = at(x, y + k);
                if (slot[c] < 0) {
                    slot[c] = static_cast<int>(bandColours.size());
                    bandColours.push_back(c);
                    bits.resize(bits.size() + w, 0);
                }
                // The top row is the lowest bit. A column with the colour in rows 0 and 2 holds 5
                // and is sent as character 63 + 5, 'D'.
                bits[static_cast<size_t>(slot[c]) * w + x] |= static_cast<uint8_t>(1 << k);
            }
        }
        for (size_t s = 0; s < bandColours.size(); ++s) {
            // '$' goes back to the left edge of the same band, so the colours are laid over one
            // another.
            if (s > 0) out += '$';
            out += '#';
            appendNumber(out, reg[static_cast<size_t>(bandColours[s])]);
            const uint8_t* line = bits.data() + s * w;
            size_t end = w;
            while (end > 0 && line[end - 1] == 0) --end;  // empty sixels at the end say nothing
            size_t x = 0;
            while (x < end) {
                size_t run = 1;
                while (x + run < end && line[x + run] == line[x]) ++run;
                appendRun(out, static_cast<char>(63 + line[x]), static_cast<long>(run));
                x += run;
            }
        }
        // Moves down to the next band, and is left out after the last one.
        if (y + 6 < bottom) out += '-';
    }
    out += "\x1b\\";
}

// Expands the indices to 24-bit RGB, compresses and base64-encodes them, and sends the text in
// chunks. An empty picture or too few pixels append nothing.
void appendKittyImage(std::string& out, const std::vector<uint8_t>& pixels, int width, int height,
                      const std::array<Rgb8, 256>& palette, int id, int columns, int rows) {
    size_t count = area(width, height);
    if (count == 0 || pixels.size() < count) return;
    std::vector<uint8_t> rgb;
    rgb.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        Rgb8 c = palette[pixels[i]];
        rgb.push_back(c.red);
        rgb.push_back(c.green);
        rgb.push_back(c.blue);
    }
    // Pictures of few colours compress many times over, which matters on a slow line.
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<uint8_t> packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the length used. The vector
    // keeps its full size, so only packedSize bytes may be encoded.
    bool compressed = compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), 1) == Z_OK;
    // If compression fails the raw bytes are sent, and o=z must then be missing from the header
    // below.
    std::string data = compressed ? base64(packed.data(), packedSize) : base64(rgb.data(), rgb.size());

    constexpr size_t kChunk = 4096;
    // Chunks of 4096 characters, a multiple of four, never split a base64 group. 10000 characters
    // go out as 4096, 4096 and 1808, with m=1, m=1 and m=0.
    for (size_t at = 0; at < data.size(); at += kChunk) {
        bool more = at + kChunk < data.size();
        out += "\x1b_G";
        // Only the first chunk describes the picture; the later ones carry just m and data.
        if (at == 0) {
            out += "a=T,f=24,s=";
            appendNumber(out, width);
            out += ",v=";
            appendNumber(out, height);
            out += compressed ? ",o=z,i=" : ",i=";
            appendNumber(out, id);
            out += ",c=";
            appendNumber(out, columns);
            out += ",r=";
            appendNumber(out, rows);
            // C=1 leaves the cursor where it is, and q=2 silences replies that would otherwise
            // arrive among the key presses.
            out += ",C=1,q=2,";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, kChunk);
        out += "\x1b\\";
    }
}

void appendKittyDelete(std::string& out, int id) {
    if (id == 0) {
        out += "\x1b_Ga=d,d=A,q=2\x1b\\";
        return;
    }
    out += "\x1b_Ga=d,d=I,i=";
    appendNumber(out, id);
    out += ",q=2\x1b\\";
}

}  // namespace pc::term
