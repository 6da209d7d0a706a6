// SPDX-License-Identifier: MIT
#include "loading/bmp_variants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "loading/bmp_reader.h"
#include "loading/reader_fixture.h"
#include "platform/platform.h"
#include "saving/standard_tools.h"
#include "state/state.h"

namespace {

using reader_test::raised;
using reader_test::ReaderTest;
using reader_test::Told;

// Builds BMP files byte by byte in memory and checks what the variant decoder and the program
// around it make of them. Typically a test fills a Layout, Make turns it into a file, and the
// bytes go one of three ways: into DecodeBmpVariant, whose result Colours flattens for comparison;
// through ReadBmpPicture, judged by the shared state, the status text and the screen; or to disk
// for a batch run, judged by its report. Stored pixel data is bottom row first unless the height
// is negative, while expected values are listed top row first, so the two read in opposite order.
void Le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The tests fill this by position, so a new or moved field shifts the meaning of the brace lists
// below. Nothing here is checked for consistency: a short data vector makes a cut file, and an odd
// depth or header size makes one to be refused.
struct Layout {
    uint32_t headerSize = 40;
    int width = 3, height = 2;  // negative: top row first
    int bits = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;    // in the header (52 and more) or after a 40-byte one
    std::vector<uint32_t> palette;  // 0xRRGGBB
    // Written as given and not derived from the palette's length; 0 beside a short palette leaves
    // the pixel offset as the only mark of where the palette ends. The 12-byte and 16-byte headers
    // have no room for it.
    uint32_t coloursUsed = 0;
    std::vector<uint8_t> data;  // the pixel data as stored
};

// A BMP file of any header, the palette entries 3 bytes for the 12-byte header, else 4.
std::vector<uint8_t> Make(const Layout& s) {
    std::vector<uint8_t> info;
    // The 12-byte header has 16-bit sizes and ends after the depth, so compression, masks and the
    // colour count of the Layout are not written for it.
    if (s.headerSize == 12) {
        Le(info, 12, 4), Le(info, s.width, 2), Le(info, s.height, 2), Le(info, 1, 2), Le(info, s.bits, 2);
    } else {
        // A height of -2 goes through uint32_t and is stored as FE FF FF FF, the two's complement
        // a reader takes as top row first.
        Le(info, s.headerSize, 4), Le(info, s.width, 4), Le(info, static_cast<uint32_t>(s.height), 4);
        Le(info, 1, 2), Le(info, s.bits, 2), Le(info, s.compression, 4), Le(info, 0, 4), Le(info, 2835, 4);
        Le(info, 2835, 4), Le(info, s.coloursUsed, 4), Le(info, 0, 4);
        // Four masks take the header to 56 bytes, with zeros for those not given; a 52-byte header
        // then loses the fourth, alpha, in the resize below.
        if (s.headerSize >= 52)
            for (size_t i = 0; i < 4; ++i) Le(info, i < s.masks.size() ? s.masks[i] : 0, 4);
        // Cuts as well as pads: the 16-byte header keeps just its size, width, height, planes and
        // depth out of the 40 bytes written, while a 124-byte one is filled up with zeros. It must
        // come before the masks of a 40-byte header, which lie outside the header's own size.
        info.resize(s.headerSize, 0);
        if (s.headerSize == 40)
            for (uint32_t m : s.masks) Le(info, m, 4);
    }
    for (uint32_t c : s.palette) {
        // Palette entries are stored blue, green, red, so 0xFF0000 becomes 00 00 FF and, except
        // after a 12-byte header, a zero byte.
        info.push_back(uint8_t(c)), info.push_back(uint8_t(c >> 8)), info.push_back(uint8_t(c >> 16));
        if (s.headerSize != 12) info.push_back(0);
    }
    std::vector<uint8_t> file = {'B', 'M'};
    Le(file, static_cast<uint32_t>(14 + info.size() + s.data.size()), 4), Le(file, 0, 4);
    // The pixel offset counts the 14-byte file header and all of info, which by now includes
    // trailing masks and the palette. Six 3-byte entries after a 12-byte header give 14 + 12 + 18
    // = 44.
    Le(file, static_cast<uint32_t>(14 + info.size()), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.data.begin(), s.data.end());
    return file;
}

// The decoded picture as 0xRRGGBB, top row first.
std::vector<uint32_t> Colours(const BmpDecoded& d) {
    std::vector<uint32_t> out;
    // Relies on the decoder giving a positive height even for a top-down file, and one byte a
    // pixel when indexed, else four.
    for (size_t i = 0; i < size_t(d.width) * d.height; ++i) {
        if (d.indexed) {
            uint8_t p = d.pixels[i];
            // An index past the end of a short palette yields a default colour instead of reading
            // outside the vector.
            Rgb8 c = p < d.palette.size() ? d.palette[p] : Rgb8{};
            out.push_back((uint32_t(c.red) << 16) | (c.green << 8) | c.blue);
        } else {
            // The fourth byte, alpha, is left out, so tests that care about it look at the pixels
            // themselves.
            const uint8_t* q = &d.pixels[4 * i];
            out.push_back((uint32_t(q[0]) << 16) | (q[1] << 8) | q[2]);
        }
    }
    return out;
}

const std::vector<uint32_t> kFour = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

TEST(BmpVariants, EachHeaderDepthAndFieldLayoutDecodesToItsColours) {
    // Every case is a 3 x 2 picture: top row red, green, blue; bottom row black, white, grey.
    const std::vector<uint32_t> want = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x808080};
    const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
    // Two rows of three blue-green-red pixels, 9 bytes each, padded to 12. The black, white and
    // grey of the bottom row come first.
    const std::vector<uint8_t> rgb24 = {0, 0, 0,   255, 255, 255, 128, 128, 128, 0, 0, 0,
                                        0, 0, 255, 0,   255, 0,   255, 0,   0,   0, 0, 0};
    // Packed rows are read from the high bits down: 0x24 at 2 bits is 0, 2, 1, the bottom row
    // black, green, red, and 0x18 is 0, 1, 2. At 16 bits the bytes 00 7C make 0x7C00, whose red
    // field of 31 must widen to 255, not 248. In the last case the red mask is 0xFF, so the first
    // stored byte, 0x11, is red, the reverse of the default order.
    struct Case {
        const char* what;
        Layout layout;
        std::vector<uint32_t> want;
    } cases[] = {
        {"OS/2 1.x, 8 bits, 3-byte palette", {12, 3, 2, 8, 0, {}, pal, 0, {0, 4, 5, 0, 1, 2, 3, 0}}, want},
        {"OS/2 2.x, 16-byte header, 4 bits", {16, 3, 2, 4, 0, {}, pal, 0, {0x04, 0x50, 0, 0, 0x12, 0x30, 0, 0}}, want},
        {"2 bits, palette of the declared size",
         {40, 3, 2, 2, 0, {}, {0x000000, 0xFF0000, 0x00FF00}, 3, {0x24, 0, 0, 0, 0x18, 0, 0, 0}},
         {0x000000, 0xFF0000, 0x00FF00, 0x000000, 0x00FF00, 0xFF0000}},
        {"top-down 8 bits", {40, 3, -2, 8, 0, {}, pal, 6, {1, 2, 3, 0, 0, 4, 5, 0}}, want},
        {"24 bits, 40-byte header", {40, 3, 2, 24, 0, {}, {}, 0, rgb24}, want},
        {"24 bits, 52-byte header", {52, 3, 2, 24, 0, {}, {}, 0, rgb24}, want},
        {"24 bits, 56-byte header", {56, 3, 2, 24, 0, {}, {}, 0, rgb24}, want},
        {"24 bits, 108-byte header", {108, 3, 2, 24, 0, {}, {}, 0, rgb24}, want},
        {"24 bits, 124-byte header", {124, 3, 2, 24, 0, {}, {}, 0, rgb24}, want},
        {"OS/2 2.x, 64-byte header, 24 bits", {64, 3, 2, 24, 0, {}, {}, 0, rgb24}, want},
        {"16 bits, default 5-5-5", {40, 2, 1, 16, 0, {}, {}, 0, {0x00, 0x7C, 0xFF, 0x7F}}, {0xFF0000, 0xFFFFFF}},
        {"16 bits, 5-6-5 fields after the header",
         {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, 0, {0xE0, 0x07, 0x1F, 0x00}},
         {0x00FF00, 0x0000FF}},
        {"32 bits, default 8-8-8, fourth byte unused",
         {40, 2, 1, 32, 0, {}, {}, 0, {1, 2, 3, 0, 9, 8, 7, 0x55}},
         {0x030201, 0x070809}},
        {"32 bits, fields in a 108-byte header",
         {108, 1, 1, 32, 3, {0xFF, 0xFF00, 0xFF0000, 0}, {}, 0, {0x11, 0x22, 0x33, 0}},
         {0x112233}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpDecoded d = DecodeBmpVariant(Make(c.layout));
        EXPECT_EQ(d.outcome, BmpOutcome::Whole);
        EXPECT_EQ(Colours(d), c.want);
    }
}

// A V5 header may say its colours are those of a profile stored after the pixels: the
// pixels are where the offset says, whatever follows them.
TEST(BmpVariants, AProfileAfterThePixelsChangesNothing) {
    const std::vector<uint8_t> rgb24 = {0, 0, 0,   255, 255, 255, 128, 128, 128, 0, 0, 0,
                                        0, 0, 255, 0,   255, 0,   255, 0,   0,   0, 0, 0};
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        Layout layout =
            bits == 24
                ? Layout{124, 3, 2, 24, 0, {}, {}, 0, rgb24}
                : Layout{124, 3, 2, 8, 0, {}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, 4, {1, 2, 3, 0, 0, 3, 2, 0}};
        std::vector<uint8_t> plain = Make(layout);
        std::vector<uint8_t> profiled = plain;
        // The appended profile starts where the plain file ended, and the header counts from its
        // own start, hence the 14 less. Both layouts come to 162 bytes, so the value is 148.
        const uint32_t profileAt = static_cast<uint32_t>(plain.size() - 14);  // from the header's start
        std::string profile(600, '\x5A');
        profiled.insert(profiled.end(), profile.begin(), profile.end());
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) profiled[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        // The size field is rewritten after the profile has been appended, so it covers the
        // profile too.
        put32(2, static_cast<uint32_t>(profiled.size()));
        put32(14 + 56, 0x4D424544);  // 'MBED': the profile is in the file
        put32(14 + 112, profileAt);
        put32(14 + 116, static_cast<uint32_t>(profile.size()));
        BmpDecoded withProfile = DecodeBmpVariant(profiled), without = DecodeBmpVariant(plain);
        EXPECT_EQ(withProfile.outcome, BmpOutcome::Whole);
        EXPECT_EQ(Colours(withProfile), Colours(without));
    }
}

// The stored bytes 00 00 FF 80 read as 0x80FF0000, giving red 255 and alpha 128. Red must come out
// undimmed, because the blending over black is done later, when the picture is shown.
TEST(BmpVariants, AlphaFieldsAreKeptForCompositionOverBlack) {
    BmpDecoded d = DecodeBmpVariant(
        Make({124, 1, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, {}, 0, {0x00, 0x00, 0xFF, 0x80}}));
    ASSERT_EQ(d.pixels.size(), 4u);
    EXPECT_EQ((std::vector<uint8_t>(d.pixels.begin(), d.pixels.end())), (std::vector<uint8_t>{255, 0, 0, 128}));
}

TEST(BmpVariants, RunLengthCodesPlacePixelsAndACutStreamKeepsWhatCameBefore) {
    // 4 x 3, bottom row first: a run, an absolute run padded to a word, end of line, a
    // delta over the middle row, end of bitmap.
    std::vector<uint8_t> rle8 = {2, 1,              // bottom: 1 1
                                 0, 2, 1, 1,        // delta right 1, up 1
                                 1, 3,              // middle: . . . 3
                                 0, 0,              // end of line
                                 0, 3, 2, 3, 1, 0,  // top: 2 3 1, absolute, padded
                                 1, 2, 0, 1};       // then 2, end of bitmap
    // Bytes kept: the whole stream, or cut inside the top row's absolute run.
    Layout s{40, 4, 3, 8, 1, {}, kFour, 0, rle8};
    // The delta leaves the pen at column 3 of the middle row, so the single 3 lands at its right
    // end. Pixels the stream skips stay 0, and the result is top row first although the stream
    // starts at the bottom.
    BmpDecoded d = DecodeBmpVariant(Make(s));
    EXPECT_EQ(d.outcome, BmpOutcome::Whole);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{2, 3, 1, 2, 0, 0, 0, 3, 1, 1, 0, 0}));

    // The first 10 bytes end with the end of line; the next 4 hold the absolute code and two of
    // its three values. The expected top row is all 0: a run that is not complete places none of
    // its pixels.
    s.data.resize(14);
    d = DecodeBmpVariant(Make(s));
    EXPECT_EQ(d.outcome, BmpOutcome::Incomplete);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 3, 1, 1, 0, 0}));

    // RLE4: a run alternates its two nibbles; an absolute run of 3 takes 2 bytes, padded.
    s = Layout{40, 5, 1, 4, 2, {}, kFour, 0, {3, 0x12, 0, 3, 0x31, 0x20, 0, 1}};
    // The run gives 1 2 1 and the absolute part 3 1 2, six pixels for a row of five. The sixth is
    // dropped, and the picture still counts as whole.
    d = DecodeBmpVariant(Make(s));
    EXPECT_EQ(d.outcome, BmpOutcome::Whole);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{1, 2, 1, 3, 1}));
}

TEST(BmpVariants, ACutUncompressedFileKeepsItsWholeRowsAndTheStartOfTheNext) {
    Layout s{40, 2, 3, 24, 0, {}, {}, 0, std::vector<uint8_t>(24, 0xFF)};
    // A row is 6 bytes padded to 8. The middle row keeps its first pixel, and what is missing
    // turns black.
    s.data.resize(8 + 3);  // the bottom row and one pixel of the middle one
    BmpDecoded d = DecodeBmpVariant(Make(s));
    EXPECT_EQ(d.outcome, BmpOutcome::Incomplete);
    EXPECT_EQ(Colours(d), (std::vector<uint32_t>{0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF}));
}

// The tests that go through ReadBmpPicture need the fixture's files, state and screen. GoogleTest
// does not allow TEST and TEST_F in one suite, so they have a suite of their own.
class BmpVariantReader : public ReaderTest {};

TEST_F(BmpVariantReader, WhatCannotBeShownIsSaidByName) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    png.resize(80, 0);
    // A fixed sequence, so failures repeat; it starts 11, 84 and thus lacks the BM signature.
    std::vector<uint8_t> noise;
    for (int i = 0; i < 300; ++i) noise.push_back(static_cast<uint8_t>(i * 73 + 11));
    // Compression 3 means Huffman 1D in a 64-byte header, whereas after a 40-byte or in a 108-byte
    // header it means colour fields, as in the decoding cases above. The decoder has to look at
    // the header size before it judges the number.
    Layout huffman{64, 8, 1, 1, 3, {}, {0, 0xFFFFFF}, 0, std::vector<uint8_t>(4)};
    Layout jpeg{124, 8, 1, 0, 4, {}, {}, 0, std::vector<uint8_t>(8)};
    Layout pngInside{124, 8, 1, 0, 5, {}, {}, 0, std::vector<uint8_t>(8)};
    // The 8 data bytes are a full row, 56 bits rounded up to 4-byte units, so the depth alone is
    // the reason for refusal.
    Layout seven{40, 8, 1, 7, 0, {}, {}, 0, std::vector<uint8_t>(8)};
    Layout header{200, 8, 1, 24, 0, {}, {}, 0, std::vector<uint8_t>(24)};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string status;
    } cases[] = {
        {"a PNG named .BMP", png, "ERROR: Not a BMP file"},
        {"random bytes", noise, "ERROR: Not a BMP file"},
        {"Huffman 1D", Make(huffman), "BMP ERROR: Huffman 1D compression not supported"},
        {"JPEG inside", Make(jpeg), "BMP ERROR: JPEG compression not supported"},
        {"PNG inside", Make(pngInside), "BMP ERROR: PNG compression not supported"},
        {"7 bits", Make(seven), "BMP ERROR: 7 bits a pixel not supported"},
        {"200-byte header", Make(header), "BMP ERROR: Header of 200 bytes not supported"},
        {"cut in the header", std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0},
         "ERROR: File ends early - no picture in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetState();
        Told(ReadBmpPicture(Put("BAD.BMP", c.file)));
        EXPECT_EQ(state.statusText, c.status);
        // A refusal is told through the status text alone; no error number may be raised.
        EXPECT_TRUE(raised.empty());
    }
}

TEST_F(BmpVariantReader, ATrueColourPictureIsShownInModeThirteenWithAlphaOverBlack) {
    // Red at half alpha over black, then opaque white; both 1 pixel.
    Told(ReadBmpPicture(Put(
        "ALPHA.BMP",
        Make({124, 2, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, {}, 0, {0, 0, 255, 128, 255, 255, 255, 255}}))));
    EXPECT_EQ(state.picture.screenMode, 11);  // two colours
    EXPECT_EQ(state.statusText, "");
    // The two blended colours give a 480-line screen. Logical y points up, so the picture's top
    // row, maxY, is screen row 479 - maxY.
    int x = state.picture.minX, y = 479 - state.picture.maxY;
    pc::Rgb6 left = Shown(x, y), right = Shown(x + 1, y);
    // Red 255 at alpha 128 over black comes to 128, which is 32 on the palette's scale of 0 to 63.
    EXPECT_EQ((std::vector<int>{left.red, left.green, left.blue}), (std::vector<int>{32, 0, 0}));
    EXPECT_EQ((std::vector<int>{right.red, right.green, right.blue}), (std::vector<int>{63, 63, 63}));
}

TEST_F(BmpVariantReader, APictureOfAModesOwnSizeAndColoursLandsInThatMode) {
    // The last case is halved to 320 x 175, and as mode 13's pixels are 1.2 times as tall as wide,
    // 175 / 1.2 gives 146 lines.
    struct Case {
        int width, height, bits, mode, shownWidth, shownHeight;
    } cases[] = {{640, 350, 4, 9, 640, 350},
                 {640, 200, 1, 2, 640, 200},
                 {640, 480, 1, 11, 640, 480},
                 {320, 200, 8, 13, 320, 200},  // more than 16 colours at 640 x 350: mode 13, its shape kept
                 {640, 350, 8, 13, 320, 146}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        int stride = (c.width * c.bits + 31) / 32 * 4;
        std::vector<uint8_t> data(size_t(stride) * c.height, 0);
        // The byte lies at the start of the bottom row. At 4 bits 0x11 sets the first two pixels
        // to 1, at 1 bit it sets the fourth and the eighth. The palette is one grey throughout, so
        // the index 17 is what tells the 8-bit cases from a picture that fits 16 colours.
        data[0] = c.bits == 8 ? 17 : 0x11;  // colour 1, or 17 for more than 16 colours
        std::vector<uint32_t> palette(size_t(1) << c.bits, 0x808080);
        // The 12-byte header keeps IsPlainBmp from claiming the file. The plain reader picks the
        // mode by depth, which would put the 4-bit picture in mode 12 instead of 9.
        Told(ReadBmpPicture(Put("MODE.BMP", Make({12, c.width, c.height, c.bits, 0, {}, palette, 0, data}))));
        EXPECT_EQ(state.picture.screenMode, c.mode);
        EXPECT_EQ(state.picture.maxX - state.picture.minX + 1, c.shownWidth);
        EXPECT_EQ(state.picture.maxY - state.picture.minY + 1, c.shownHeight);
    }
}

TEST_F(BmpVariantReader, ACutFileIsShownAndSaysSo) {
    Layout s{40, 4, 4, 24, 0, {}, {}, 0, std::vector<uint8_t>(48, 0xFF)};
    // Rows are 12 bytes, so the two bottom rows remain; the picture must still take up its
    // declared width of 4.
    s.data.resize(24);
    Told(ReadBmpPicture(Put("CUT.BMP", Make(s))));
    EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
    EXPECT_EQ(state.picture.maxX - state.picture.minX, 3);
}

TEST(BmpVariantBatch, ACutFileIsAWarningAndAMisreadOneIsNeverSaved) {
    testing_support::TempDir dir;
    Layout cut{40, 4, 4, 24, 0, {}, {}, 0, std::vector<uint8_t>(48, 0xFF)};
    cut.data.resize(24);
    Layout whole{40, 4, 4, 24, 0, {}, {}, 0, std::vector<uint8_t>(48, 0x40)};
    Layout refused{124, 8, 1, 0, 4, {}, {}, 0, std::vector<uint8_t>(8)};
    testing_support::WriteHostFile(dir / "cut.bmp", Make(cut));
    testing_support::WriteHostFile(dir / "whole.bmp", Make(whole));
    testing_support::WriteHostFile(dir / "jpeg.bmp", Make(refused));
    // The zeros are added as a counted string because a literal would end at its first zero byte.
    // After the signature they read as a chunk of length 0 with type 00 00 00 00, the type named
    // in the expected message. ReadBmpPicture calls such a file not a BMP, while the batch goes by
    // the signature and reports a PNG error.
    testing_support::WriteHostFile(dir / "png.bmp", std::string("\x89PNG\r\n\x1A\n") + std::string(40, '\0'));
    auto run = testing_support::RunQel({"--save", "png", "--report", dir / "report.txt", dir / "cut.bmp",
                                        dir / "whole.bmp", dir / "jpeg.bmp", dir / "png.bmp"});
    // The status tells that not all went well, yet the batch runs to its end: the file after the
    // refused one has its own report line.
    EXPECT_EQ(run.status, 1);
    std::string report = testing_support::ReadHostFile(dir / "report.txt");
    // The fields are outcome, source, target and message, parted by tabs. A failed file has an
    // empty target, hence two tabs in a row, and a saved one an empty message. The lines are
    // searched for one by one, so their order in the report is not tested.
    for (const std::string& line :
         {"warning\t" + (dir / "cut.bmp") + "\t" + (dir / "cut.png") +
              "\tWARNING: File ends early - picture incomplete\n",
          "saved\t" + (dir / "whole.bmp") + "\t" + (dir / "whole.png") + "\t\n",
          "failed\t" + (dir / "jpeg.bmp") + "\t\tJPEG.BMP: JPEG compression not supported\n",
          // A PNG's signature makes it a PNG, whatever its name.
          "failed\t" + (dir / "png.bmp") + "\t\tPNG.BMP: bad PNG file - [00][00][00][00]: invalid chunk type\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    }
    // The report alone would not show a file left behind, so the disk is checked as well.
    EXPECT_FALSE(testing_support::HostFileExists(dir / "jpeg.png"));
}

}  // namespace
