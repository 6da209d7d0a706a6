// SPDX-License-Identifier: MIT
// PC Paint (PIC, CLP) and Dr. Halo (CUT, PAL) files built from the formats' description,
// for the readers' tests: no tool here writes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace pic_cut_files {

inline void Word(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

// A picture's pixels (top row first) as a PIC holds them: rows bottom first, each of
// whole bytes with the first pixel in the high bits; several planes one after the other,
// plane 0 the lowest bit.
inline std::vector<uint8_t> StoredRows(const std::vector<uint8_t>& pixels, int width, int height, int bits,
                                       int planes) {
    const size_t rowBytes = (size_t(width) * bits + 7) / 8, planeBytes = rowBytes * height;
    std::vector<uint8_t> out(planeBytes * planes, 0);
    for (int p = 0; p < planes; ++p) {
        for (int stored = 0; stored < height; ++stored) {
            uint8_t* row = out.data() + p * planeBytes + stored * rowBytes;
            for (int x = 0; x < width; ++x) {
                int v = pixels[size_t(height - 1 - stored) * width + x];
                if (planes > 1) {
                    row[x / 8] |= uint8_t(((v >> p) & 1) << (7 - x % 8));
                } else {
                    row[x * bits / 8] |= uint8_t(v << (8 - bits - (x * bits) % 8));
                }
            }
        }
    }
    return out;
}

// The run-length form of one stretch: runs of four or more and every byte equal to the
// marker as the marker, the count (0 and a 16-bit count above 255) and the byte.
inline std::vector<uint8_t> Runs(const uint8_t* data, size_t size, uint8_t marker) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size;) {
        size_t n = 1;
        while (i + n < size && data[i + n] == data[i] && n < 65535) ++n;
        if (n >= 4 || data[i] == marker) {
            out.push_back(marker);
            if (n > 255) {
                out.push_back(0);
                Word(out, int(n));
            } else {
                out.push_back(uint8_t(n));
            }
            out.push_back(data[i]);
            i += n;
        } else {
            out.push_back(data[i++]);
        }
    }
    return out;
}

// Blocks of at most `chunk` bytes of the data each: the block's size with its header,
// the bytes it expands to, its marker, then its runs.
inline std::vector<uint8_t> Blocks(const std::vector<uint8_t>& data, size_t chunk, uint8_t marker, int& count) {
    std::vector<uint8_t> out;
    count = 0;
    for (size_t at = 0; at < data.size(); at += chunk, ++count) {
        size_t n = std::min(chunk, data.size() - at);
        std::vector<uint8_t> runs = Runs(data.data() + at, n, marker);
        Word(out, int(runs.size() + 5));
        Word(out, int(n));
        out.push_back(marker);
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return out;
}

struct PicHeader {
    PicHeader(int w, int h, uint8_t info, char mode, int type = 0, std::vector<uint8_t> colours = {})
        : width(w), height(h), planeInfo(info), videoMode(mode), paletteType(type), palette(std::move(colours)) {}
    int width, height;
    uint8_t planeInfo;  // bits a pixel in a plane, then the planes less one in the top half
    char videoMode;
    int paletteType;
    std::vector<uint8_t> palette;
};

// The 17-byte header, the palette, the count of blocks and the data: in blocks of
// `chunk` bytes, or as they are when chunk is 0.
inline std::vector<uint8_t> PicFile(const PicHeader& h, const std::vector<uint8_t>& stored, size_t chunk = 0,
                                    uint8_t marker = 0xA5) {
    std::vector<uint8_t> out;
    Word(out, 0x1234);
    Word(out, h.width);
    Word(out, h.height);
    Word(out, 0);
    Word(out, 0);
    out.push_back(h.planeInfo);
    out.push_back(0xFF);
    out.push_back(uint8_t(h.videoMode));
    Word(out, h.paletteType);
    Word(out, int(h.palette.size()));
    out.insert(out.end(), h.palette.begin(), h.palette.end());
    int count = 0;
    std::vector<uint8_t> data = chunk == 0 ? stored : Blocks(stored, chunk, marker, count);
    Word(out, count);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A clip of the older layout: its length, the size, the place, the planes, and the data
// as it is or (FFh, the planes, the marker) as one stream of runs.
inline std::vector<uint8_t> OldClipFile(int width, int height, uint8_t planeInfo, const std::vector<uint8_t>& stored,
                                        bool runs, uint8_t marker = 0xA5) {
    std::vector<uint8_t> out;
    Word(out, 0);
    Word(out, width);
    Word(out, height);
    Word(out, 0);
    Word(out, 0);
    if (runs) {
        out.insert(out.end(), {0xFF, planeInfo, marker});
        std::vector<uint8_t> data = Runs(stored.data(), stored.size(), marker);
        out.insert(out.end(), data.begin(), data.end());
    } else {
        out.push_back(planeInfo);
        out.insert(out.end(), stored.begin(), stored.end());
    }
    out[0] = uint8_t(out.size() & 0xFF);
    out[1] = uint8_t(out.size() >> 8);
    return out;
}

// A CUT: the width, the height, a 0 word, then each row: its length and its runs (a
// count with its high bit and the byte, or a count and that many bytes), a 0 ending it.
inline std::vector<uint8_t> CutFile(int width, int height, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    Word(out, width);
    Word(out, height);
    Word(out, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + size_t(y) * width;
        std::vector<uint8_t> coded;
        for (int x = 0; x < width;) {
            int n = 1;
            while (x + n < width && row[x + n] == row[x] && n < 127) ++n;
            if (n >= 3) {
                coded.push_back(uint8_t(0x80 | n));
                coded.push_back(row[x]);
                x += n;
                continue;
            }
            int literal = 0;
            while (x + literal < width && literal < 127 &&
                   !(x + literal + 2 < width && row[x + literal] == row[x + literal + 1] &&
                     row[x + literal] == row[x + literal + 2]))
                ++literal;
            coded.push_back(uint8_t(literal));
            coded.insert(coded.end(), row + x, row + x + literal);
            x += literal;
        }
        coded.push_back(0);
        Word(out, int(coded.size()));
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

struct HaloColour {
    int red, green, blue;
};

// A Dr. Halo palette: "AH", the 40-byte header with the largest index and values, then
// the 16-bit triples, none across the end of a 512-byte record.
inline std::vector<uint8_t> HaloPalette(const std::vector<HaloColour>& colours, int maxRed = 63, int maxGreen = 63,
                                        int maxBlue = 63) {
    std::vector<uint8_t> out = {'A', 'H'};
    Word(out, 0x0A);      // version
    Word(out, 0);         // size
    out.push_back(0x0A);  // a palette file
    out.push_back(0);     // generic
    Word(out, 0);         // board
    Word(out, 0);         // mode
    Word(out, int(colours.size()) - 1);
    Word(out, maxRed);
    Word(out, maxGreen);
    Word(out, maxBlue);
    const char id[] = "Dr. Halo";
    out.insert(out.end(), id, id + 8);
    out.resize(40, 0);
    for (const HaloColour& c : colours) {
        if (out.size() % 512 > 506) out.resize((out.size() / 512 + 1) * 512, 0);
        Word(out, c.red);
        Word(out, c.green);
        Word(out, c.blue);
    }
    out.resize((out.size() + 511) / 512 * 512, 0);
    return out;
}

}  // namespace pic_cut_files
