// SPDX-License-Identifier: MIT
// FLI and FLC files built from the format's description: the header, frames of chunks,
// and encoders of each chunk type from the pixels a frame should show.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

namespace fli_test {

using Bytes = std::vector<uint8_t>;

inline void Le(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline Bytes Chunk(uint16_t type, const Bytes& data) {
    Bytes c;
    Le(c, static_cast<uint32_t>(data.size() + 6), 4), Le(c, type, 2);
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// A frame of chunks; delay: an FLC frame's own time in milliseconds (0: the file's).
inline Bytes Frame(const std::vector<Bytes>& chunks, uint16_t delay = 0) {
    Bytes body;
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes f;
    Le(f, static_cast<uint32_t>(body.size() + 16), 4), Le(f, 0xF1FA, 2), Le(f, static_cast<uint32_t>(chunks.size()), 2);
    Le(f, delay, 2), Le(f, 0, 2), Le(f, 0, 2), Le(f, 0, 2);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// The header (frames counted without the ring frame) and the frames after it.
inline Bytes File(bool flc, int width, int height, int frames, uint32_t speed, const std::vector<Bytes>& chunks) {
    Bytes f;
    Le(f, 0, 4), Le(f, flc ? 0xAF12 : 0xAF11, 2), Le(f, uint32_t(frames), 2), Le(f, uint32_t(width), 2);
    Le(f, uint32_t(height), 2), Le(f, 8, 2), Le(f, 3, 2);
    Le(f, speed, flc ? 4 : 2);
    f.resize(128, 0);
    for (const Bytes& c : chunks) f.insert(f.end(), c.begin(), c.end());
    for (int i = 0; i < 4; ++i) f[size_t(i)] = uint8_t(f.size() >> (8 * i));
    return f;
}

struct Colour {
    uint8_t r, g, b;
};

// Palette packets: from entry `first`, `count` colours (sixBits: COLOR64, else COLOR256).
inline Bytes Colours(const std::vector<Colour>& palette, int first, int count, bool sixBits) {
    Bytes d;
    Le(d, 1, 2);
    d.push_back(uint8_t(first)), d.push_back(uint8_t(count == 256 ? 0 : count));
    for (int i = first; i < first + count; ++i) {
        const Colour& c = palette[size_t(i)];
        d.insert(d.end(), {c.r, c.g, c.b});
    }
    return Chunk(sixBits ? 11 : 4, d);
}

// Runs of one row or span: repeats where three or more bytes are equal, literals between;
// `repeat` and `literal` write a run's count byte as the chunk type wants it.
template <typename Out>
void Runs(const uint8_t* row, size_t count, Out&& out) {
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && row[i + run] == row[i] && run < 127) ++run;
        if (run >= 3) {
            out(true, row + i, run);
            i += run;
            continue;
        }
        size_t start = i;
        while (i < count && i - start < 127) {
            if (i + 2 < count && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
        }
        out(false, row + start, i - start);
    }
}

inline Bytes ByteRun(const Bytes& pixels, int width, int height) {
    Bytes d;
    for (int y = 0; y < height; ++y) {
        Bytes line;
        int packets = 0;
        Runs(pixels.data() + size_t(y * width), size_t(width), [&](bool repeat, const uint8_t* at, size_t n) {
            ++packets;
            if (repeat) {
                line.push_back(uint8_t(n)), line.push_back(*at);
            } else {
                line.push_back(uint8_t(-int(n)));
                line.insert(line.end(), at, at + n);
            }
        });
        d.push_back(uint8_t(packets > 255 ? 0 : packets));
        d.insert(d.end(), line.begin(), line.end());
    }
    return Chunk(15, d);
}

inline Bytes Copy(const Bytes& pixels) { return Chunk(16, pixels); }
inline Bytes Black() { return Chunk(13, {}); }

// FLI's byte delta from before to after: the changed lines from the first to the last,
// on each the changed spans after column skips, as repeats and literals.
inline Bytes DeltaBytes(const Bytes& before, const Bytes& after, int width, int height) {
    auto changed = [&](int y) {
        return !std::equal(before.begin() + y * width, before.begin() + (y + 1) * width, after.begin() + y * width);
    };
    int first = 0, last = height - 1;
    while (first < height && !changed(first)) ++first;
    while (last >= first && !changed(last)) --last;
    Bytes d;
    if (first > last) {
        Le(d, 0, 2), Le(d, 0, 2);
        return Chunk(12, d);
    }
    Le(d, uint32_t(first), 2), Le(d, uint32_t(last - first + 1), 2);
    for (int y = first; y <= last; ++y) {
        Bytes line;
        int packets = 0;
        int x = 0, from = 0;  // from: where the last packet ended
        const size_t row = size_t(y * width);
        while (x < width) {
            if (before[row + size_t(x)] == after[row + size_t(x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && (before[row + size_t(end)] != after[row + size_t(end)] || end - x < 2)) ++end;
            while (x - from > 255) {  // a long skip: an empty packet
                line.push_back(255), line.push_back(0), from += 255, ++packets;
            }
            int skip = x - from;
            Runs(after.data() + row + size_t(x), size_t(end - x), [&](bool repeat, const uint8_t* at, size_t n) {
                line.push_back(uint8_t(skip)), skip = 0, ++packets;
                if (repeat) {
                    line.push_back(uint8_t(-int(n))), line.push_back(*at);
                } else {
                    line.push_back(uint8_t(n));
                    line.insert(line.end(), at, at + n);
                }
            });
            x = from = end;
        }
        d.push_back(uint8_t(packets));
        d.insert(d.end(), line.begin(), line.end());
    }
    return Chunk(12, d);
}

// FLC's word delta: unchanged lines skipped, an odd width's last byte by its own word, the
// changed words of each line in repeats and literals of words.
inline Bytes DeltaWords(const Bytes& before, const Bytes& after, int width, int height) {
    Bytes d;
    int lines = 0, skipped = 0;
    const int words = width / 2;
    Le(d, 0, 2);  // the count, filled in below
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(y * width);
        if (std::equal(before.begin() + long(row), before.begin() + long(row) + width, after.begin() + long(row))) {
            ++skipped;
            continue;
        }
        if (skipped > 0) Le(d, uint32_t(0x10000 - skipped), 2), skipped = 0;
        if (width % 2 == 1) Le(d, 0x8000u | after[row + size_t(width - 1)], 2);
        Bytes line;
        int packets = 0, w = 0, from = 0;
        auto wordAt = [&](const Bytes& b, int i) {
            return std::pair(b[row + size_t(2 * i)], b[row + size_t(2 * i + 1)]);
        };
        while (w < words) {
            if (wordAt(before, w) == wordAt(after, w)) {
                ++w;
                continue;
            }
            while (2 * (w - from) > 255) line.push_back(254), line.push_back(0), from += 127, ++packets;
            int skip = 2 * (w - from);
            int end = w;
            while (end < words && wordAt(before, end) != wordAt(after, end)) ++end;
            int i = w;
            while (i < end) {
                int run = 1;
                while (i + run < end && run < 127 && wordAt(after, i + run) == wordAt(after, i)) ++run;
                line.push_back(uint8_t(skip)), skip = 0, ++packets;
                if (run >= 2) {
                    line.push_back(uint8_t(-run));
                    line.push_back(wordAt(after, i).first), line.push_back(wordAt(after, i).second);
                    i += run;
                } else {
                    int n = 1;
                    while (i + n < end && n < 127 &&
                           !(i + n + 1 < end && wordAt(after, i + n) == wordAt(after, i + n + 1)))
                        ++n;
                    line.push_back(uint8_t(n));
                    line.insert(line.end(), after.begin() + long(row) + 2 * i, after.begin() + long(row) + 2 * (i + n));
                    i += n;
                }
            }
            w = from = end;
        }
        Le(d, uint32_t(packets), 2);
        d.insert(d.end(), line.begin(), line.end());
        ++lines;
    }
    d[0] = uint8_t(lines), d[1] = uint8_t(lines >> 8);
    return Chunk(7, d);
}

// A test picture: bands and blocks that move with the frame number k.
inline Bytes Picture(int width, int height, int k, int colours = 256) {
    Bytes p(size_t(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int band = ((x + 3 * k) / 5 + y / 4) % colours;
            bool block = x >= 4 + k && x < 12 + k && y >= 2 && y < 9;
            p[size_t(y * width + x)] = uint8_t(block ? (colours - 1 - k % colours) : band);
        }
    }
    return p;
}

inline std::vector<Colour> Palette(bool sixBits, int shift = 0) {
    std::vector<Colour> palette(256);
    int top = sixBits ? 64 : 256;
    for (int i = 0; i < 256; ++i) {
        palette[size_t(i)] = {uint8_t((i * 5 + shift) % top), uint8_t((i * 11 + 7) % top),
                              uint8_t((255 - i + shift) % top)};
    }
    return palette;
}

}  // namespace fli_test
