// SPDX-License-Identifier: MIT
// LBM files built here from the format's description (the DOS PBM kind no tool here
// writes, and the ILBM variants the tools leave out), decoded and shown.
#include "loading/lbm_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loading/reader_fixture.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

using reader_test::raised;
using reader_test::ReaderTest;
using reader_test::Told;
using Bytes = std::vector<uint8_t>;

void Be(Bytes& b, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A chunk: its name, its length (that of data unless given), its data and a pad byte
// after an odd length.
Bytes Chunk(const std::string& id, const Bytes& data, int64_t length = -1) {
    Bytes chunk(id.begin(), id.end());
    Be(chunk, static_cast<uint32_t>(length < 0 ? int64_t(data.size()) : length), 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2 == 1) chunk.push_back(0);
    return chunk;
}

Bytes Form(const std::string& type, const std::vector<Bytes>& chunks) {
    Bytes body(type.begin(), type.end());
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes file = {'F', 'O', 'R', 'M'};
    Be(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

struct Header {
    int width = 4, height = 2, planes = 8, masking = 0, compression = 0, flags = 0x80;
    int transparent = 0, xAspect = 1, yAspect = 1;
};

Bytes Bmhd(const Header& h) {
    Bytes b;
    Be(b, h.width, 2), Be(b, h.height, 2), Be(b, 0, 2), Be(b, 0, 2);
    b.push_back(uint8_t(h.planes)), b.push_back(uint8_t(h.masking)), b.push_back(uint8_t(h.compression));
    b.push_back(uint8_t(h.flags)), Be(b, h.transparent, 2), b.push_back(uint8_t(h.xAspect));
    b.push_back(uint8_t(h.yAspect)), Be(b, h.width, 2), Be(b, h.height, 2);
    return Chunk("BMHD", b);
}

Bytes Cmap(const std::vector<Rgb8>& colours) {
    Bytes b;
    for (Rgb8 c : colours) b.insert(b.end(), {c.red, c.green, c.blue});
    return Chunk("CMAP", b);
}

// ByteRun1 of one row: a repeat for each run of three or more equal bytes, literals
// between.
Bytes Packed(const Bytes& row) {
    Bytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 128) ++run;
        if (run >= 3) {
            out.push_back(uint8_t(257 - run)), out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t start = i;
        while (i < row.size() && i - start < 128) {
            if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
        }
        out.push_back(uint8_t(i - start - 1));
        out.insert(out.end(), row.begin() + long(start), row.begin() + long(i));
    }
    return out;
}

// The BODY of indices (or, for 24 planes, 0xRRGGBB values) in planes, a word-padded row
// of each plane after the other, plus a mask plane of ones when asked; each scan line
// packed on its own when compressed.
Bytes Planar(const std::vector<uint32_t>& values, int width, int height, int planes, bool mask, bool packed) {
    const size_t stride = size_t(width + 15) / 16 * 2;
    Bytes body;
    for (int y = 0; y < height; ++y) {
        Bytes line;
        for (int p = 0; p < planes + (mask ? 1 : 0); ++p) {
            Bytes row(stride, 0);
            for (int x = 0; x < width; ++x) {
                uint32_t v = values[size_t(y * width + x)];
                bool bit = p == planes ? true : ((v >> p) & 1) != 0;
                if (bit) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
            line.insert(line.end(), row.begin(), row.end());
        }
        if (packed) line = Packed(line);
        body.insert(body.end(), line.begin(), line.end());
    }
    return Chunk("BODY", body);
}

// A PBM's BODY: a byte a pixel, each row padded to an even width.
Bytes Chunky(const Bytes& indices, int width, int height, bool packed) {
    Bytes body;
    for (int y = 0; y < height; ++y) {
        Bytes row(indices.begin() + long(y * width), indices.begin() + long((y + 1) * width));
        if (width % 2 == 1) row.push_back(0);
        if (packed) row = Packed(row);
        body.insert(body.end(), row.begin(), row.end());
    }
    return Chunk("BODY", body);
}

std::vector<Rgb8> Colours(int count) {
    std::vector<Rgb8> colours;
    for (int i = 0; i < count; ++i) colours.push_back({uint8_t(i * 37 + 5), uint8_t(255 - i * 3), uint8_t(i * 11 + 1)});
    return colours;
}

bool operator==(Rgb8 a, Rgb8 b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

LbmDecoded Decode(const Bytes& file) { return DecodeLbm(file); }

// The PBM kind: chunky bytes, odd widths padded, plain and packed, with colour ranges
// kept and an odd-length chunk of no meaning skipped by its padded length.
TEST(LbmDecoder, AChunkyPbmFileGivesItsBytesAndPalette) {
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        const int w = 5, h = 3;
        Bytes indices;
        for (int i = 0; i < w * h; ++i) indices.push_back(uint8_t(i < 5 ? 200 : i * 13));
        Bytes crng, ccrt;
        Be(crng, 0, 2), Be(crng, 8192, 2), Be(crng, 3, 2), crng.push_back(16), crng.push_back(31);
        Be(ccrt, uint32_t(-1), 2), ccrt.push_back(40), ccrt.push_back(47), Be(ccrt, 1, 4), Be(ccrt, 500000, 4);
        Be(ccrt, 0, 2);
        Header hd{w, h, 8, 0, packed ? 1 : 0, 0x80, 0, 5, 6};
        LbmDecoded d =
            Decode(Form("PBM ", {Bmhd(hd), Chunk("ANNO", {'a', 'b', 'c'}), Cmap(Colours(256)), Chunk("CRNG", crng),
                                 Chunk("CCRT", ccrt), Chunky(indices, w, h, packed), Chunk("TINY", {7})}));
        ASSERT_EQ(d.outcome, LbmOutcome::Whole);
        EXPECT_TRUE(d.chunky);
        EXPECT_TRUE(d.indexed);
        EXPECT_EQ(d.pixels, indices);
        ASSERT_EQ(d.palette.size(), 256u);
        EXPECT_TRUE(d.palette[200] == Colours(256)[200]);
        EXPECT_DOUBLE_EQ(LbmPixelAspect(d), 5.0 / 6.0);
        ASSERT_EQ(d.ranges.size(), 2u);
        EXPECT_FALSE(d.ranges[0].timed);
        EXPECT_EQ(d.ranges[0].rate, 8192);
        EXPECT_TRUE(d.ranges[0].active && d.ranges[0].reverse);
        EXPECT_EQ(d.ranges[0].low, 16);
        EXPECT_EQ(d.ranges[0].high, 31);
        EXPECT_TRUE(d.ranges[1].timed && d.ranges[1].active && d.ranges[1].reverse);
        EXPECT_EQ(d.ranges[1].low, 40);
        EXPECT_EQ(d.ranges[1].seconds, 1);
        EXPECT_EQ(d.ranges[1].microseconds, 500000);
    }
}

// Every plane count of an indexed ILBM, plain and packed, with a mask plane skipped, of
// a width that is no multiple of 16.
TEST(LbmDecoder, IlbmPlanesOneToEightGiveTheirIndices) {
    const int w = 19, h = 4;
    for (int planes = 1; planes <= 8; ++planes) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::to_string(planes) + " planes, variant " + std::to_string(variant));
            const bool packed = variant != 0, mask = variant == 2;
            std::vector<uint32_t> values;
            Bytes indices;
            for (int i = 0; i < w * h; ++i) {
                uint8_t v = uint8_t((i * 7 + i / w) % (1 << planes));
                if (i % w < 6) v = uint8_t((1 << planes) - 1);  // runs for the packer
                values.push_back(v), indices.push_back(v);
            }
            Header hd{w, h, planes, mask ? 1 : 0, packed ? 1 : 0};
            LbmDecoded d = Decode(
                Form("ILBM", {Bmhd(hd), Cmap(Colours(1 << planes)), Planar(values, w, h, planes, mask, packed)}));
            ASSERT_EQ(d.outcome, LbmOutcome::Whole);
            EXPECT_EQ(d.pixels, indices);
            EXPECT_EQ(d.palette.size(), size_t(1) << planes);
        }
    }
}

TEST(LbmDecoder, TwentyFourPlanesAreRedGreenBlueLowBitFirst) {
    const int w = 3, h = 2;
    std::vector<uint32_t> values = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x808080, 0xFFFFFF};
    LbmDecoded d = Decode(Form("ILBM", {Bmhd({w, h, 24, 0, 1}), Planar(values, w, h, 24, false, true)}));
    ASSERT_EQ(d.outcome, LbmOutcome::Whole);
    ASSERT_FALSE(d.indexed);
    ASSERT_EQ(d.pixels.size(), 24u);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(d.pixels[4 * i], uint8_t(values[i])) << i;  // plane 0 is red's lowest bit
        EXPECT_EQ(d.pixels[4 * i + 1], uint8_t(values[i] >> 8)) << i;
        EXPECT_EQ(d.pixels[4 * i + 2], uint8_t(values[i] >> 16)) << i;
        EXPECT_EQ(d.pixels[4 * i + 3], 255) << i;
    }
}

TEST(LbmDecoder, PalettesOfOldWritersHalfBriteAndNoPalette) {
    // Every component's low nibble 0, and no flag that says the bytes are whole: 4-bit
    // values, widened; with the flag they are taken as they are.
    std::vector<Rgb8> nibbles = {{0xF0, 0x70, 0x00}, {0x10, 0xA0, 0xF0}};
    std::vector<uint32_t> values = {0, 1};
    for (int flags : {0, 0x80}) {
        LbmDecoded d =
            Decode(Form("ILBM", {Bmhd({2, 1, 1, 0, 0, flags}), Cmap(nibbles), Planar(values, 2, 1, 1, false, false)}));
        ASSERT_EQ(d.outcome, LbmOutcome::Whole);
        Rgb8 want0 = flags ? nibbles[0] : Rgb8{0xFF, 0x77, 0x00}, want1 = flags ? nibbles[1] : Rgb8{0x11, 0xAA, 0xFF};
        EXPECT_TRUE(d.palette[0] == want0) << flags;
        EXPECT_TRUE(d.palette[1] == want1) << flags;
    }
    // Extra half-brite: 6 planes, 32 colours given, the upper 32 at half their brightness.
    Bytes camg;
    Be(camg, kLbmExtraHalfBrite, 4);
    std::vector<uint32_t> six = {3, 35};
    LbmDecoded ehb = Decode(
        Form("ILBM", {Bmhd({2, 1, 6}), Cmap(Colours(32)), Chunk("CAMG", camg), Planar(six, 2, 1, 6, false, false)}));
    ASSERT_EQ(ehb.outcome, LbmOutcome::Whole);
    ASSERT_EQ(ehb.palette.size(), 64u);
    Rgb8 c = Colours(32)[3];
    EXPECT_TRUE(ehb.palette[35] == (Rgb8{uint8_t(c.red / 2), uint8_t(c.green / 2), uint8_t(c.blue / 2)}));
    // No CMAP: greys from black to white.
    LbmDecoded grey = Decode(Form("ILBM", {Bmhd({2, 1, 2}), Planar({0, 3}, 2, 1, 2, false, false)}));
    ASSERT_EQ(grey.palette.size(), 4u);
    EXPECT_TRUE(grey.palette[1] == (Rgb8{85, 85, 85}));
    EXPECT_TRUE(grey.palette[3] == (Rgb8{255, 255, 255}));
}

TEST(LbmDecoder, HoldAndModifyChangesOneComponentOfThePixelToTheLeft) {
    Bytes camg;
    Be(camg, kLbmHoldAndModify, 4);
    // HAM6: base colour 1; then the top 4 bits of red, green and blue set, the low ones
    // kept; the next row starts again from base colour 0.
    std::vector<Rgb8> base(16, Rgb8{});
    base[0] = {0x13, 0x27, 0x3A}, base[1] = {0x45, 0x56, 0x69};
    std::vector<uint32_t> ham6 = {0x01, 0x2F, 0x33, 0x18, 0x15, 0x00, 0x00, 0x00};
    LbmDecoded d = Decode(Form(
        "ILBM", {Bmhd({4, 2, 6, 0, 1, 0x80}), Cmap(base), Chunk("CAMG", camg), Planar(ham6, 4, 2, 6, false, true)}));
    ASSERT_EQ(d.outcome, LbmOutcome::Whole);
    ASSERT_FALSE(d.indexed);
    Bytes want = {0x45, 0x56, 0x69, 255, 0xF5, 0x56, 0x69, 255, 0xF5, 0x36, 0x69, 255, 0xF5, 0x36, 0x89, 255,
                  0x13, 0x27, 0x5A, 255, 0x13, 0x27, 0x3A, 255, 0x13, 0x27, 0x3A, 255, 0x13, 0x27, 0x3A, 255};
    EXPECT_EQ(d.pixels, want);
    // HAM8: the top 6 bits.
    std::vector<uint32_t> ham8 = {0x80 | 0x3F, 0x40 | 0x20};
    LbmDecoded eight = Decode(Form(
        "ILBM", {Bmhd({2, 1, 8, 0, 0, 0x80}), Cmap(base), Chunk("CAMG", camg), Planar(ham8, 2, 1, 8, false, false)}));
    ASSERT_EQ(eight.outcome, LbmOutcome::Whole);
    EXPECT_EQ(eight.pixels, (Bytes{0xFF, 0x27, 0x3A, 255, 0xFF, 0x27, 0x82, 255}));
}

// A run that goes past its row is cut there: the next row is read from the next byte.
TEST(LbmDecoder, ARunNeverWritesPastItsRow) {
    // Rows of 2 bytes (one plane, 16 pixels): a repeat of 5 for the first row, then a
    // literal of 2 for the second.
    Bytes body = {uint8_t(-4), 0xFF, 1, 0x0F, 0xF0};
    LbmDecoded d = Decode(Form("ILBM", {Bmhd({16, 2, 1, 0, 1}), Chunk("BODY", body)}));
    ASSERT_EQ(d.outcome, LbmOutcome::Whole);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(d.pixels[size_t(x)], 1) << x;
        EXPECT_EQ(d.pixels[size_t(16 + x)], (x >= 4 && x < 12) ? 1 : 0) << x;
    }
}

class LbmReader : public ReaderTest {};

// What is not taken is said by name; a cut or hostile file gives its message and shows
// what it holds; none raises an error.
TEST_F(LbmReader, WhatCannotBeShownIsSaidByName) {
    const std::vector<uint32_t> two = {0, 1, 1, 0, 1, 0, 0, 1};
    Bytes good = Form("ILBM", {Bmhd({4, 2, 1}), Planar(two, 4, 2, 1, false, false)});
    Bytes cutBody = Form("ILBM", {Bmhd({64, 64, 4}), Chunk("BODY", Bytes(100, 0x55), 2048)});
    Bytes bmhdOnly = Form("ILBM", {Bmhd({4, 2, 1}), Chunk("BODY", {}, 4096)});  // no byte of the BODY
    Bytes overflowing = Form("ILBM", {Bmhd({32, 4, 1, 0, 1}), Chunk("BODY", Bytes(12, uint8_t(-127)))});
    Bytes hugeLength = Form("PBM ", {Bmhd({4, 2, 8}), Chunk("CMAP", Bytes(6, 9), 0xFFFFFFF0)});
    Bytes ham10 = Form("ILBM", {Bmhd({4, 2, 10}), Chunk("BODY", Bytes(20, 0))});
    struct Case {
        const char* what;
        Bytes file;
        std::string status;
    } cases[] = {
        {"no FORM", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0}, "ERROR: Not an LBM file"},
        {"a sound", Form("8SVX", {Chunk("VHDR", Bytes(20, 0))}), "LBM ERROR: FORM 8SVX not supported"},
        {"12 planes", Form("ILBM", {Bmhd({4, 2, 12}), Chunk("BODY", Bytes(24, 0))}),
         "LBM ERROR: 12 planes not supported"},
        {"10 planes", ham10, "LBM ERROR: 10 planes not supported"},
        {"zero planes", Form("ILBM", {Bmhd({4, 2, 0}), Chunk("BODY", Bytes(4, 0))}),
         "LBM ERROR: Bad header - no planes"},
        {"vertical compression", Form("ILBM", {Bmhd({4, 2, 4, 0, 2}), Chunk("BODY", Bytes(4, 0))}),
         "LBM ERROR: compression 2 not supported"},
        {"masking 7", Form("ILBM", {Bmhd({4, 2, 4, 7}), Chunk("BODY", Bytes(4, 0))}),
         "LBM ERROR: masking 7 not supported"},
        {"direct colour", Form("ILBM", {Bmhd({4, 2, 4}), Chunk("DCOL", Bytes(4, 0))}),
         "LBM ERROR: direct colour (DCOL) not supported"},
        {"huge size", Form("ILBM", {Bmhd({32767, 32767, 8}), Chunk("BODY", Bytes(10, 0))}),
         "ERROR: Picture size 32767 X 32767 is beyond 16777216 pixels"},
        {"no pixels", Form("ILBM", {Bmhd({0, 5, 8}), Chunk("BODY", Bytes(10, 0))}),
         "ERROR: Picture size 0 X 5 holds no pixels"},
        {"BODY before BMHD", Form("ILBM", {Chunk("BODY", Bytes(4, 0)), Bmhd({4, 2, 1})}),
         "LBM ERROR: Bad header - BODY before BMHD"},
        {"short BMHD", Form("ILBM", {Chunk("BMHD", Bytes(10, 0))}), "LBM ERROR: Bad header - BMHD of 10 bytes"},
        {"no BODY", Form("ILBM", {Bmhd({4, 2, 1}), Cmap(Colours(2))}), "LBM ERROR: No BODY - no picture in it"},
        {"cut before the BODY", bmhdOnly, "WARNING: File ends early - picture incomplete"},
        {"a chunk length past the end", hugeLength, "ERROR: File ends early - no picture in it"},
        {"cut in the BODY", cutBody, "WARNING: File ends early - picture incomplete"},
        {"runs past every row", overflowing, ""},
        {"whole", good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetState();
        Told(ReadLbmPicture(Put("BAD.LBM", c.file)));
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_TRUE(raised.empty());
    }
}

// Shown as the modern pictures are: the mode of its colours, the palette at 6 bits, and
// the shape its pixels had.
TEST_F(LbmReader, APictureIsShownInTheModeOfItsColoursAndTheShapeOfItsPixels) {
    struct Case {
        const char* what;
        int width, height, planes, xAspect, yAspect;
        int mode, shownWidth, shownHeight;
    } cases[] = {
        {"DOS PBM of the VGA's own pixels", 320, 200, 8, 5, 6, 13, 320, 200},
        {"square pixels, 16 colours", 64, 40, 4, 10, 10, 12, 64, 40},
        {"tall pixels of a high-resolution screen: rows doubled", 64, 40, 1, 10, 22, 11, 64, 80},
        {"wide pixels: columns doubled", 64, 40, 4, 20, 10, 12, 128, 40},
        {"larger than the screen, tall pixels", 640, 400, 5, 10, 11, 13, 320, 183},
        {"no aspect", 64, 40, 2, 0, 0, 12, 64, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetState();
        std::vector<uint32_t> values(size_t(c.width) * c.height, 0);
        values[0] = uint32_t((1 << c.planes) - 1);
        Header hd{c.width, c.height, c.planes, 0, 1, 0x80, 0, c.xAspect, c.yAspect};
        Bytes file = c.planes == 8
                         ? Form("PBM ", {Bmhd(hd), Cmap(Colours(256)),
                                         Chunky(Bytes(values.begin(), values.end()), c.width, c.height, true)})
                         : Form("ILBM", {Bmhd(hd), Cmap(Colours(1 << c.planes)),
                                         Planar(values, c.width, c.height, c.planes, false, true)});
        Told(ReadLbmPicture(Put("SHAPE.LBM", file)));
        EXPECT_EQ(state.picture.screenMode, c.mode);
        EXPECT_EQ(state.picture.maxX - state.picture.minX + 1, c.shownWidth);
        EXPECT_EQ(state.picture.maxY - state.picture.minY + 1, c.shownHeight);
    }
    // The top left pixel in its colour at 6 bits: the last of the PBM's.
    Header hd{4, 2, 8, 0, 0, 0x80, 0, 5, 6};
    Told(ReadLbmPicture(
        Put("PBM.LBM", Form("PBM ", {Bmhd(hd), Cmap(Colours(256)), Chunky({255, 0, 0, 0, 0, 0, 0, 0}, 4, 2, false)}))));
    EXPECT_EQ(state.statusText, "");
    pc::Rgb6 shown = Shown(state.picture.minX, 199 - state.picture.maxY);
    Rgb8 want = Colours(256)[255];
    EXPECT_EQ((std::vector<int>{shown.red, shown.green, shown.blue}),
              (std::vector<int>{want.red / 4, want.green / 4, want.blue / 4}));
}

}  // namespace
