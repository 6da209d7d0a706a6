// SPDX-License-Identifier: MIT
#include "loading/pic_reader.h"

#include <gtest/gtest.h>

#include "loading/pc_colours.h"
#include "loading/pic_cut_files.h"
#include "loading/reader_fixture.h"

// Builds PC Paint pictures and clips in memory, decodes them with DecodePic and compares pixels,
// palette, result and refusal with what went in. Most tests then put the same kind of file in the
// fixture's tree, show it with View, and check the shared state (status text, screen mode,
// extents) and the screen that result. Pattern supplies the pixels and StoredRows lays them out as
// a file holds them, so the expected values never come from the decoder. The equality operator
// stands outside the unnamed namespace so that vectors of Rgb8 can be compared from inside the
// library's own templates.
bool operator==(const Rgb8& a, const Rgb8& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

namespace {

using namespace pic_cut_files;
using reader_test::ReaderTest;

// Bands of colours, a flat stretch longer than 255 bytes every fifth row and a few odd
// pixels, so that runs of both counts and literals all occur.
std::vector<uint8_t> Pattern(int width, int height, int colours) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    // With 256 colours in row 1, x = 11 gives 3 + 7 + 1 = 11, the value of x = 12 to 14 too, so a
    // band of three grows to a run of four. Row 0 of a 320-pixel picture is 320 equal bytes, which
    // need the 16-bit count.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = uint8_t(y % 5 == 0 ? 0 : (x / 3 + 7 * y + (x % 11 == 0)) % colours);
    return pixels;
}

struct Layout {
    const char* what;
    // Bits are those of one pixel in one plane, so a layout has 1 << (bits * planes) colours.
    int bits, planes;
    char videoMode;
    int width, height;
    int16_t screenMode;  // the mode it is shown in
};

// The clip's 21 pixels take 3 bytes a row and leave 3 bits unused, which the decoder must skip.
// The Hercules row is the only one wider than 640.
const Layout kLayouts[] = {
    {"CGA, 4 colours", 2, 1, 'A', 320, 200, 1},
    {"CGA, 2 colours", 1, 1, 'C', 640, 200, 2},
    {"EGA, 320 x 200 planes", 1, 4, 'I', 320, 200, 7},
    {"EGA, 640 x 200 planes", 1, 4, 'D', 640, 200, 8},
    {"EGA, 640 x 350 planes", 1, 4, 'G', 640, 350, 9},
    {"VGA, 16 colours packed", 4, 1, 'M', 640, 480, 12},
    {"VGA, 2 colours", 1, 1, 'O', 640, 480, 11},
    {"VGA, 256 colours", 8, 1, 'L', 320, 200, 13},
    {"a clip of odd width in three planes", 1, 3, 'G', 21, 13, 9},
    {"Hercules: a mode the PC lacks, by its colours", 1, 1, 'H', 720, 348, 11},
};

class PicReader : public ReaderTest {};

TEST_F(PicReader, EveryLayoutRawAndInBlocksGivesItsPixelsAndItsMode) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.what);
        const std::vector<uint8_t> pixels = Pattern(l.width, l.height, 1 << (l.bits * l.planes));
        const std::vector<uint8_t> stored = StoredRows(pixels, l.width, l.height, l.bits, l.planes);
        // The low half holds the bits and the high half the planes less one: four planes of one
        // bit give 0x31.
        const PicHeader header{l.width, l.height, uint8_t(((l.planes - 1) << 4) | l.bits), l.videoMode};
        // Blocks of 7000 bytes do not end where rows or planes do: with planes of 8000 bytes, the
        // second block runs from plane 0 into plane 1. The decoder must carry its position across
        // both.
        for (size_t chunk : {size_t{0}, size_t{7000}}) {
            PicPicture decoded;
            ASSERT_EQ(DecodePic(PicFile(header, stored, chunk), false, decoded), PicDecodeResult::Complete) << chunk;
            EXPECT_EQ(decoded.picture.pixels, pixels) << chunk;
            EXPECT_TRUE(decoded.picture.palette.empty());
        }
        Put("LAYOUT.PIC", PicFile(header, stored, 7000));
        View("LAYOUT.PIC");
        EXPECT_EQ(state.statusText, l.width > 640 ? "INFO: Auto scale set to accommodate large picture" : "");
        EXPECT_EQ(state.picture.screenMode, l.screenMode);
        if (l.videoMode == 'H') {
            // A whole Hercules screen fills the 4:3 screen, as its monitor showed it.
            EXPECT_EQ(state.picture.maxX - state.picture.minX + 1, 640);
            EXPECT_NEAR(state.picture.maxY - state.picture.minY + 1, 480, 1);
        }
        // Only at the screen's own size are screen and picture coordinates the same. Row 1 is
        // sampled because Pattern makes row 0 all zero.
        if (l.width == state.picture.screenWidth && l.height == state.picture.screenHeight) {
            pc::Frame frame = Screen();
            EXPECT_EQ(At(frame, 4, 1), pixels[size_t(1) * l.width + 4]);
            EXPECT_EQ(At(frame, l.width - 1, l.height - 1), pixels.back());
        }
    }
}

TEST_F(PicReader, EachPaletteKindGivesTheAdaptersColours) {
    const struct {
        const char* what;
        uint8_t planeInfo;
        int type;
        std::vector<uint8_t> palette;
        // EGA numbers carry 170 for each of the low three bits and 85 for each of the high three:
        // 20 is red 170 with green 85, and 36 is red 170 + 85 = 255. In the 8-bit triples 200 does
        // not fit in 6 bits, so 32 and 1 are also expected unscaled.
        std::vector<Rgb8> expected;
    } cases[] = {
        {"CGA palette 4 on a blue border",
         0x02,
         1,
         {4, 1},
         {CgaColour(1), CgaColour(10), CgaColour(12), CgaColour(14)}},
        {"CGA palette 0, no border given", 0x02, 1, {0}, {CgaColour(0), CgaColour(3), CgaColour(5), CgaColour(7)}},
        {"CGA palette number beyond 5: none", 0x02, 1, {6, 1}, {}},
        {"PCjr: CGA colour numbers", 0x31, 2, {15, 14, 1}, {CgaColour(15), CgaColour(14), CgaColour(1)}},
        {"EGA colour numbers",
         0x31,
         3,
         {0, 1, 20, 56, 63, 36},
         {{0, 0, 0}, {0, 0, 170}, {170, 85, 0}, {85, 85, 85}, {255, 255, 255}, {255, 0, 0}}},
        {"VGA triples of 6 bits", 0x08, 4, {63, 0, 0, 0, 32, 1}, {{255, 0, 0}, {0, EightBit(32), EightBit(1)}}},
        {"VGA triples a writer stored at 8 bits", 0x04, 5, {200, 0, 0, 0, 32, 1}, {{200, 0, 0}, {0, 32, 1}}},
        {"no palette", 0x08, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int colours = 1 << ((c.planeInfo & 15) * ((c.planeInfo >> 4) + 1));
        // The video mode stays the same in every case, so differences come from the plane layout,
        // palette type and palette bytes alone.
        const PicHeader header{8, 2, c.planeInfo, 'L', c.type, c.palette};
        std::vector<uint8_t> stored =
            StoredRows(std::vector<uint8_t>(16, 0), 8, 2, c.planeInfo & 15, (c.planeInfo >> 4) + 1);
        PicPicture decoded;
        ASSERT_EQ(DecodePic(PicFile(header, stored), false, decoded), PicDecodeResult::Complete);
        // A short palette is not padded: the three PCjr entries stay three though the picture has
        // 16 colours.
        EXPECT_EQ(decoded.picture.palette, c.expected) << colours;
    }
}

TEST_F(PicReader, WithoutAPaletteThePictureTakesItsModesOrTheOneNamed) {
    const std::vector<uint8_t> pixels = Pattern(320, 200, 4);
    const PicHeader header{320, 200, 0x02, 'A'};
    Put("CGA.PIC", PicFile(header, StoredRows(pixels, 320, 200, 2, 1), 4000));
    View("CGA.PIC");
    ASSERT_EQ(state.picture.screenMode, 1);
    // The CGA's own: cyan, magenta and white on black.
    const pc::Rgb6 cga[] = {{0, 0, 0}, {21, 63, 63}, {63, 21, 63}, {63, 63, 63}};
    pc::Frame frame = Screen();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.palette[i], cga[i]) << i;

    Put("OTHER.PAL", HaloPalette({{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}}));
    // This setting lasts for both views below, so the last one tests a picture's own palette
    // against a named one.
    state.paletteFile = tree->Dos("OTHER.PAL");
    View("CGA.PIC");
    const pc::Rgb6 named[] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}};
    // Row 1 holds indices 0, 0, 1 and 2 at these places.
    for (int x : {0, 3, 6, 9}) EXPECT_EQ(Shown(x, 1), named[pixels[320 + x]]) << x;

    // A palette of its own is kept.
    Put("OWN.PIC", PicFile({320, 200, 0x02, 'A', 1, {3, 4}}, StoredRows(pixels, 320, 200, 2, 1)));
    // Its border colour 4 becomes colour 0, a red of 42; the named palette would give 63 there, so
    // the two cannot be confused.
    View("OWN.PIC");
    EXPECT_EQ(Screen().palette[0], (pc::Rgb6{42, 0, 0}));  // the red border
}

TEST_F(PicReader, AClipIsAPictureOrItsOlderLayout) {
    const std::vector<uint8_t> pixels = Pattern(40, 30, 16);
    const std::vector<uint8_t> stored = StoredRows(pixels, 40, 30, 1, 4);
    const std::vector<uint8_t> files[] = {PicFile({40, 30, 0x31, 'G'}, stored, 300),
                                          OldClipFile(40, 30, 0x31, stored, false),
                                          OldClipFile(40, 30, 0x31, stored, true)};
    for (const std::vector<uint8_t>& file : files) {
        PicPicture decoded;
        ASSERT_EQ(DecodePic(file, true, decoded), PicDecodeResult::Complete);
        EXPECT_EQ(decoded.picture.pixels, pixels);
    }
    // The older layout is a clip's only: its first word is the file's length.
    PicPicture decoded;
    // The same bytes decode as a clip and are refused as a picture; only the flag differs.
    EXPECT_EQ(DecodePic(files[1], false, decoded), PicDecodeResult::Refused);
    std::vector<uint8_t> wrongLength = files[2];
    // Flipping the lowest bit puts the stored length one byte off the real one.
    wrongLength[0] ^= 1;
    EXPECT_EQ(DecodePic(wrongLength, true, decoded), PicDecodeResult::Refused);
    EXPECT_EQ(decoded.refusal, "ERROR: Not a PC Paint file");

    Put("PART.CLP", files[2]);
    View("PART.CLP");
    EXPECT_EQ(state.picture.screenMode, 12);  // 16 colours, no mode named
    EXPECT_EQ(state.statusText, "");
}

TEST_F(PicReader, AFileCutShortShowsTheRowsItHolds) {
    const std::vector<uint8_t> pixels = Pattern(320, 200, 256);
    const PicHeader header{320, 200, 0x08, 'L'};
    for (size_t chunk : {size_t{0}, size_t{5000}}) {
        std::vector<uint8_t> file = PicFile(header, StoredRows(pixels, 320, 200, 8, 1), chunk);
        // Uncompressed, 64019 bytes become 32009. Less 19 bytes of header and block count, that
        // leaves 31990 pixels: the bottom 99 rows and 310 pixels of the next.
        file.resize(file.size() / 2);
        PicPicture decoded;
        ASSERT_EQ(DecodePic(file, false, decoded), PicDecodeResult::Incomplete) << chunk;
        // Bottom rows first: the bottom of the picture is there, the top is colour 0.
        EXPECT_EQ(decoded.picture.pixels.back(), pixels.back());
        // This is x = 5 in row 1, which Pattern sets to 8, so a 0 shows the row was never filled.
        EXPECT_EQ(decoded.picture.pixels[325], 0);
        Put("HALF.PIC", file);
        View("HALF.PIC");
        EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
        EXPECT_EQ(state.picture.screenMode, 13);
    }
}

TEST_F(PicReader, WhatItDoesNotTakeIsRefusedByName) {
    const std::vector<uint8_t> good = PicFile({8, 2, 0x08, 'L'}, std::vector<uint8_t>(16, 1));
    // Each case changes one byte of a copy, so the refusal has one cause. Offset 10 is the plane
    // byte, 11 the FFh mark, 12 the video mode, and 15 the palette's size: 200 there would end the
    // palette at byte 217 of a 35-byte file.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> file = good;
        file[at] = value;
        return file;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        std::string status;
    } cases[] = {
        {"no mark", with(0, 0x35), "ERROR: Not a PC Paint file"},
        {"an older header", with(11, 0), "PIC ERROR: Headers without a video mode not supported"},
        {"a text screen", with(12, '1'), "PIC ERROR: Text screens not supported"},
        {"two planes of four bits", with(10, 0x14), "PIC ERROR: 2 planes of 4 bits not supported"},
        {"one plane of three bits", with(10, 0x03), "PIC ERROR: 1 plane of 3 bits not supported"},
        {"no width", with(2, 0), "PIC ERROR: Bad header - picture is empty"},
        {"a palette beyond the end", with(15, 200), "PIC ERROR: Bad header - file ends in the header"},
        {"the header cut", std::vector<uint8_t>(good.begin(), good.begin() + 14),
         "PIC ERROR: Bad header - file ends in the header"},
        {"too many pixels", with(3, 0xFF), "ERROR: Picture size 65288 X 2 is beyond 16777216 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put("BAD.PIC", c.file);
        // The count runs on through the cases, so each is measured from its own start.
        const int beeps = frontend.beeps;
        View("BAD.PIC");
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_EQ(frontend.beeps, beeps + 1);
        // A refused file leaves an empty extent and reports through the status text and one beep,
        // without raising an error.
        EXPECT_EQ(state.picture.maxX, -1);
        EXPECT_TRUE(reader_test::raised.empty());
    }
}

}  // namespace
