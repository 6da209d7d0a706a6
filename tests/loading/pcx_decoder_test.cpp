// SPDX-License-Identifier: MIT
#include "loading/pcx_decoder.h"

#include <gtest/gtest.h>

#include "loading/pcx_reader.h"
#include "loading/reader_fixture.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

using reader_test::Put16;
using reader_test::ReaderTest;
using reader_test::Told;

// Checks the decoding of PCX bytes in memory and then, through the fixture, the picture and
// messages that ReadPcxPicture leaves. A test describes its file with this header, Pcx lays it out
// with the data behind it, and Decoded runs DecodePcx, checks the result code and hands the
// picture back. Literal keeps pixel bytes from being taken for run codes; tests about runs or cut
// files give coded bytes themselves. The fixture tests write the file with Put, then read the
// global state and the screen.
struct Header {
    Header(int b, int p, int w, int h, int line) : bits(b), planes(p), width(w), height(h), bytesPerLine(line) {}
    int bits, planes, width, height, bytesPerLine;
    int version = 5, xMin = 0, yMin = 0;
    std::vector<uint8_t> colourMap;  // the header's 16-colour map, RGB triples
};

// A header as described, then the data bytes as given (coded or not, the test's choice).
std::vector<uint8_t> Pcx(const Header& h, const std::vector<uint8_t>& data) {
    // Bytes not set below stay zero, so a header without a colourMap carries a map of zeros, which
    // the palette test relies on to get greys.
    std::vector<uint8_t> file(128, 0);
    file[0] = 10, file[1] = uint8_t(h.version), file[2] = 1, file[3] = uint8_t(h.bits);
    Put16(file, 4, h.xMin);
    Put16(file, 6, h.yMin);
    // The window's last column and row are inclusive, hence the - 1. A width of 0 therefore puts
    // the maximum below the minimum, as the refused empty window needs.
    Put16(file, 8, h.xMin + h.width - 1);
    Put16(file, 10, h.yMin + h.height - 1);
    for (size_t i = 0; i < h.colourMap.size() && i < 48; ++i) file[16 + i] = h.colourMap[i];
    file[65] = uint8_t(h.planes);
    Put16(file, 66, h.bytesPerLine);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Each byte coded on its own (a byte with the two top bits set as a run of one).
std::vector<uint8_t> Literal(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    for (uint8_t b : bytes) {
        // A byte from 0xC0 up would be read as a run count, so 200 (0xC8) goes out as 0xC1 0xC8,
        // while 0x5A goes out alone.
        if (b >= 0xC0) out.push_back(0xC1);
        out.push_back(b);
    }
    return out;
}

// The three channels follow different rules, so a swapped channel or shifted entry shows: entry 5
// is (5 * 16, 255 - 5, 5) = (80, 250, 5). Red wraps round from entry 16 on.
std::vector<uint8_t> Map(int count) {
    std::vector<uint8_t> map;
    for (int i = 0; i < count; ++i) map.insert(map.end(), {uint8_t(i * 16), uint8_t(255 - i), uint8_t(i)});
    return map;
}

PcxPicture Decoded(const std::vector<uint8_t>& file, PcxDecodeResult want = PcxDecodeResult::Complete) {
    PcxPicture picture;
    // EXPECT lets the test go on after a wrong result code, so the pixels are still compared and
    // reported.
    EXPECT_EQ(DecodePcx(file, picture), want);
    return picture;
}

bool Same(const Rgb8& a, const Rgb8& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

TEST(PcxDecoder, EachLayoutGivesItsPixels) {
    struct Case {
        std::string what;
        Header header;
        std::vector<uint8_t> data;
        std::vector<uint8_t> pixels;
    } cases[] = {
        // Plane 0 holds the lowest bit of each pixel.
        {"2 planes", {1, 2, 8, 1, 1}, {0xF0, 0xCC}, {3, 3, 1, 1, 2, 2, 0, 0}},
        {"3 planes", {1, 3, 4, 1, 1}, {0x80, 0x40, 0x20}, {1, 2, 4, 0}},
        {"4 planes, padding after the width", {1, 4, 3, 1, 2}, {0xA0, 0xFF, 0x00, 0, 0, 0, 0xE0, 0}, {9, 8, 9}},
        {"2 bits", {2, 1, 5, 1, 2}, {0x1B, 0xC0}, {0, 1, 2, 3, 3}},
        {"4 bits", {4, 1, 3, 1, 2}, {0x5A, 0xF0}, {5, 10, 15}},
        {"8 bits", {8, 1, 3, 1, 4}, {7, 200, 255, 9}, {7, 200, 255}},
        {"two rows", {4, 1, 2, 2, 1}, {0x12, 0x34}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the 2 bits case 0x1B is 00 01 10 11, giving 0, 1, 2, 3, and the fifth pixel is the
        // top pair of 0xC0, which is 3. In the 4 planes case each plane has two bytes a line; 0xA0
        // in plane 0 and 0xE0 in plane 3 give 1 + 8, 8, 1 + 8, and the second bytes are dropped as
        // padding.
        PcxPicture p = Decoded(Pcx(c.header, Literal(c.data)));
        EXPECT_FALSE(p.trueColour);
        EXPECT_EQ(p.width, c.header.width);
        EXPECT_EQ(p.pixels, c.pixels);
    }
}

TEST(PcxDecoder, RunsMayCrossTheEndOfALineAndWindowsStartAnywhere) {
    Header h{8, 1, 3, 2, 4};
    h.xMin = 100, h.yMin = 40;
    // Five bytes of 9, a run over the padding into the next line, then three single bytes.
    PcxPicture p = Decoded(Pcx(h, {0xC5, 9, 1, 2, 3}));
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    // Unpacked, the lines are 9 9 9 9 and 9 1 2 3. The fourth byte of each is padding, since the
    // width is 3.
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{9, 9, 9, 9, 1, 2}));
}

TEST(PcxDecoder, TrueColourPlanesGiveRgbaAndAlpha) {
    PcxPicture rgb = Decoded(Pcx({8, 3, 2, 1, 2}, Literal({1, 2, 3, 4, 5, 6})));
    EXPECT_TRUE(rgb.trueColour);
    // The planes lie one after the other, so the first pixel takes bytes 1, 3 and 5. With three
    // planes the alpha is filled in as 255; a fourth plane supplies it.
    EXPECT_EQ(rgb.pixels, (std::vector<uint8_t>{1, 3, 5, 255, 2, 4, 6, 255}));
    PcxPicture rgba = Decoded(Pcx({8, 4, 1, 1, 1}, Literal({10, 20, 30, 128})));
    EXPECT_EQ(rgba.pixels, (std::vector<uint8_t>{10, 20, 30, 128}));
}

TEST(PcxDecoder, ThePaletteComesFromWhereTheDepthKeepsIt) {
    // 16 colours: the header's map.
    Header sixteen{1, 4, 8, 1, 1};
    sixteen.colourMap = Map(16);
    PcxPicture p = Decoded(Pcx(sixteen, Literal({0, 0, 0, 0})));
    ASSERT_EQ(p.palette.size(), 16u);
    EXPECT_TRUE(Same(p.palette[5], {80, 250, 5}));

    // Version 3 has no palette, and neither has a map of zeros: greys.
    sixteen.version = 3;
    // The header still holds the map from above, so only the version can turn entry 5 grey: 5 *
    // 255 / 15 = 85.
    p = Decoded(Pcx(sixteen, Literal({0, 0, 0, 0})));
    EXPECT_TRUE(Same(p.palette[5], {85, 85, 85}));
    p = Decoded(Pcx({4, 1, 2, 1, 1}, {0x01}));
    EXPECT_TRUE(Same(p.palette[15], {255, 255, 255}));

    // 256 colours: after the 0Ch byte at the end, else greys.
    std::vector<uint8_t> data = {0xC4, 1};
    std::vector<uint8_t> withPalette = data;
    withPalette.push_back(0x0C);
    for (int i = 0; i < 256; ++i) withPalette.insert(withPalette.end(), {uint8_t(i), 7, uint8_t(255 - i)});
    p = Decoded(Pcx({8, 1, 4, 1, 4}, withPalette));
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_TRUE(Same(p.palette[1], {1, 7, 254}));
    // The same pixels without the marker and its 768 bytes: entry i falls back to the grey i.
    p = Decoded(Pcx({8, 1, 4, 1, 4}, data));
    EXPECT_TRUE(Same(p.palette[1], {1, 1, 1}));
}

TEST(PcxDecoder, TwoBitsShowTheCgaColoursTheHeaderSets) {
    struct Case {
        uint8_t background, setting;
        Rgb8 colour0, colour1, colour3;
    } cases[] = {
        {0x10, 0x00, {0, 0, 170}, {0, 170, 0}, {170, 85, 0}},            // blue, green-red-brown
        {0x00, 0x40, {0, 0, 0}, {0, 170, 170}, {170, 170, 170}},         // cyan-magenta-white
        {0xF0, 0x60, {255, 255, 255}, {85, 255, 255}, {255, 255, 255}},  // bright
    };
    for (const Case& c : cases) {
        Header h{2, 1, 4, 1, 1};
        // The upper half of the first map byte picks the background, so 0x10 is colour 1, blue. In
        // the fourth byte 0x40 selects the cyan set and 0x20 brightens it, turning (0, 170, 170)
        // into (85, 255, 255).
        h.colourMap = {c.background, 0, 0, c.setting};
        PcxPicture p = Decoded(Pcx(h, {0x1B}));
        ASSERT_EQ(p.palette.size(), 4u);
        EXPECT_TRUE(Same(p.palette[0], c.colour0));
        EXPECT_TRUE(Same(p.palette[1], c.colour1));
        EXPECT_TRUE(Same(p.palette[3], c.colour3));
    }
    // Four colours in the map of a later writer are colours.
    Header h{2, 1, 4, 1, 1};
    h.colourMap = Map(4);
    PcxPicture p = Decoded(Pcx(h, {0x1B}));
    EXPECT_TRUE(Same(p.palette[1], {16, 254, 1}));
    // Version 2 reads the same map as CGA settings. Its fourth byte is the red of entry 1, 16 or
    // 0x10, which has neither 0x40 nor 0x20 set, so colour 1 is the plain green.
    h.version = 2;
    p = Decoded(Pcx(h, {0x1B}));
    EXPECT_TRUE(Same(p.palette[1], {0, 170, 0}));
}

TEST(PcxDecoder, ACutFileKeepsTheRowsDecodedAndTheRestIsColourZero) {
    // The second row is cut in its middle; a run code is the last byte.
    PcxPicture p = Decoded(Pcx({8, 1, 2, 3, 2}, {5, 6, 7, 0xC3}), PcxDecodeResult::Incomplete);
    // 5 and 6 fill the first row and 7 starts the second. The 0xC3 asks for three bytes but has no
    // value behind it, so it writes nothing.
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{5, 6, 7, 0, 0, 0}));
    // A good header with no data at all counts as incomplete, not as a bad header.
    Decoded(Pcx({8, 3, 2, 2, 2}, {}), PcxDecodeResult::Incomplete);
}

TEST(PcxDecoder, HeadersThatDescribeNoPictureAreRefused) {
    PcxPicture p;
    std::vector<uint8_t> wide = Pcx({8, 1, 30000, 30000, 30000}, {});
    // Nine pixels of 4 bits need 5 bytes, one more than the line has.
    std::vector<uint8_t> shortLines = Pcx({4, 1, 9, 1, 4}, {});
    std::vector<uint8_t> emptyWindow = Pcx({4, 1, 0, 1, 4}, {});
    // One bit in a single plane is refused by DecodePcx, yet the interop test's "Pillow 1" case
    // expects the program as a whole to show such a file.
    std::vector<uint8_t> onePlane = Pcx({1, 1, 8, 1, 1}, {});
    // The first byte is the right 10, so it is the length, below the 128 bytes of a header, that
    // is wrong.
    std::vector<uint8_t> cutHeader(60, 10);
    for (const auto* file : {&wide, &shortLines, &emptyWindow, &onePlane, &cutHeader}) {
        EXPECT_EQ(DecodePcx(*file, p), PcxDecodeResult::BadHeader);
    }
}

class PcxVariants : public ReaderTest {};

TEST_F(PcxVariants, AFullScreenOfSixteenColoursShowsTheHeadersColours) {
    Header h{1, 4, 640, 480, 80};
    h.colourMap = Map(16);
    // Every pixel colour 6: planes 1 and 2 set, 0 and 3 clear.
    std::vector<uint8_t> data;
    for (int y = 0; y < 480; ++y)
        for (int plane = 0; plane < 4; ++plane) {
            uint8_t bits = plane == 1 || plane == 2 ? 0xFF : 0x00;
            data.insert(data.end(), {0xFF, bits, 0xD1, bits});  // runs of 63 and 17
        }
    Told(ReadPcxPicture(Put("EGA.PCX", Pcx(h, data))));
    EXPECT_EQ(state.statusText, "");
    EXPECT_EQ(pc::screenMode(), 12);
    pc::Rgb6 shown = Shown(320, 240);
    EXPECT_EQ(shown.red, 96 / 4);
    EXPECT_EQ(shown.green, 249 / 4);
    EXPECT_EQ(shown.blue, 6 / 4);
}

TEST_F(PcxVariants, TheMessagesSayWhatIsWrong) {
    // Without the manufacturer's 0Ah no other decoder knows the file: the plain reader,
    // which never reads that byte, takes it as its planes say.
    std::vector<uint8_t> notPcx = Pcx({1, 4, 8, 1, 1}, {});
    notPcx[0] = 'B';
    Told(ReadPcxPicture(Put("NOT.PCX", notPcx)));
    EXPECT_EQ(state.statusText, "PCX ERROR: Only 2 colours allowed, Current picture has 16");
    EXPECT_EQ(frontend.beeps, 1);

    state.statusText.clear();
    Told(ReadPcxPicture(Put("CUT.PCX", Pcx({8, 1, 320, 200, 320}, {0xFF, 1, 2}))));
    EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
}

}  // namespace
