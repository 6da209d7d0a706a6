// SPDX-License-Identifier: MIT
#include "loading/bmp_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "loading/bmp_variants.h"
#include "loading/reader_fixture.h"
#include "loading/show_picture.h"
#include "platform/platform.h"
#include "state/state.h"
#include "support/qel_run.h"

namespace {

using reader_test::Put16;
using reader_test::Put32;
using reader_test::raised;
using reader_test::ReaderTest;
using reader_test::Told;

// Components are 8 bits here. The tests divide them by 4 to get the 6-bit values they expect in
// the DAC, so 255 becomes 63.
struct Rgb8 {
    uint8_t r, g, b;
};

// An uncompressed BMP: the palette of 2^bits entries (missing ones black), rows bottom
// first, each padded to 4 bytes; index(x, y) with y = 0 the top row.
std::vector<uint8_t> Bmp(int bits, int width, int height, const std::vector<Rgb8>& palette,
                         const std::function<int(int, int)>& index) {
    int entries = 1 << bits;
    // Rounds a row up to whole 32-bit words, counted in bytes: 7 pixels of 4 bits are 28 bits, (28
    // + 31) / 32 = 1 word, 4 bytes; 101 pixels of 8 bits take 26 words, 104 bytes.
    int rowBytes = (width * bits + 31) / 32 * 4;
    // The vector starts zeroed and the rest relies on it: compression (offset 30) and colours used
    // (offset 46) are not written and so read as 0, and pixels are ORed into empty bytes.
    std::vector<uint8_t> file(54 + entries * 4 + static_cast<size_t>(rowBytes) * std::abs(height));
    file[0] = 'B', file[1] = 'M';
    Put32(file, 2, static_cast<int64_t>(file.size()));
    Put32(file, 10, 54 + entries * 4);
    Put32(file, 14, 40);
    Put32(file, 18, width);
    Put32(file, 22, height);
    Put16(file, 26, 1);
    Put16(file, 28, bits);
    // Entries are stored blue, green, red, the fourth byte staying 0. The palette must hold at
    // most 2^bits colours, since a longer one would run on into the pixel data.
    for (size_t i = 0; i < palette.size(); ++i) {
        file[54 + i * 4] = palette[i].b;
        file[54 + i * 4 + 1] = palette[i].g;
        file[54 + i * 4 + 2] = palette[i].r;
    }
    uint8_t* data = file.data() + 54 + entries * 4;
    for (int row = 0; row < std::abs(height); ++row) {
        int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            int v = index(x, y);
            int bit = x * bits;
            // The leftmost pixel takes the high bits of its byte: at 4 bits, x = 0 shifts by 4 and
            // x = 1 by 0. The value must be below 2^bits, or its upper bits would spill into the
            // pixel on the left.
            data[row * rowBytes + bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
        }
    }
    return file;
}

// Three different ramps, so that swapped components show: of 16 entries, entry 1 is red 17, green
// 1, blue 254. Entry 0 is pure blue, not black. The count must be at least 2, as the red ramp
// divides by count - 1.
std::vector<Rgb8> Greys(int count) {
    std::vector<Rgb8> p;
    for (int i = 0; i < count; ++i) p.push_back({uint8_t(i * 255 / (count - 1)), uint8_t(i), uint8_t(255 - i)});
    return p;
}

class BmpReader : public ReaderTest {};

TEST_F(BmpReader, CentresAPictureAndSetsItsPaletteInTheModeOfItsDepth) {
    struct Case {
        int bits, width, height, mode, screenW, screenH;
    } cases[] = {{1, 5, 3, 11, 640, 480}, {4, 7, 4, 12, 640, 480}, {8, 101, 9, 13, 320, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        ResetState();
        auto index = [&](int x, int y) { return (x * 3 + y * 5) % (1 << c.bits); };
        std::vector<Rgb8> palette = Greys(1 << c.bits);
        Told(ReadBmpPicture(Put("PIC.BMP", Bmp(c.bits, c.width, c.height, palette, index))));
        const PictureState& pic = state.picture;
        EXPECT_EQ(pic.screenMode, c.mode);
        EXPECT_EQ(pc::screenMode(), c.mode);
        EXPECT_EQ(pic.newPalette, 1);
        EXPECT_EQ(pic.autoScale, 0);
        EXPECT_EQ(pic.maxColour, (1 << c.bits) - 1);
        EXPECT_EQ(pic.minX, std::nearbyint((c.screenW - 1 - c.width) / 2.0));
        EXPECT_EQ(pic.maxX, pic.minX + c.width - 1);
        EXPECT_EQ(pic.minY, std::nearbyint((c.screenH - 1 - c.height) / 2.0));
        EXPECT_EQ(pic.maxY, pic.minY + c.height - 1);
        EXPECT_EQ(state.statusText, "");
        int scale = 0;
        pc::Frame f = Screen();
        for (int i = 0; i <= pic.maxColour; ++i) {
            EXPECT_EQ(pic.paletteRed[i], palette[i].r / 4);
            EXPECT_EQ(pic.paletteGreen[i], palette[i].g / 4);
            EXPECT_EQ(pic.paletteBlue[i], palette[i].b / 4);
            EXPECT_EQ(f.palette[i],
                      (pc::Rgb6{uint8_t(palette[i].r / 4), uint8_t(palette[i].g / 4), uint8_t(palette[i].b / 4)}));
            scale = std::max({scale, palette[i].r / 4, palette[i].g / 4, palette[i].b / 4});
        }
        EXPECT_EQ(pic.paletteScale, scale);
        // The picture's top row lies maxY - minY rows above its bottom row, the logical
        // y axis pointing up: screen row = screen height - 1 - logical row.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                int screenY = c.screenH - 1 - (pic.maxY - y);
                ASSERT_EQ(At(f, pic.minX + x, screenY), index(x, y)) << x << "," << y;
            }
            EXPECT_EQ(At(f, pic.minX - 1, c.screenH - 1 - (pic.maxY - y)), 0);
        }
        pc::clearWindow();
    }
}

TEST_F(BmpReader, TheLastByteOfAPackedRowIsDrawnWholeWithItsPaddingBits) {
    // 4-bit, 3 pixels: the byte holding pixels 2 and 3 draws both; 1-bit, 3 pixels: the
    // byte draws 8.
    std::vector<uint8_t> four = Bmp(4, 3, 1, Greys(16), [](int x, int) { return x + 1; });
    four[54 + 64 + 1] = 0x3A;  // pixel 2 = 3, padding nibble 10
    Told(ReadBmpPicture(Put("FOUR.BMP", four)));
    pc::Frame f = Screen();
    int row = 479 - state.picture.minY;
    EXPECT_EQ(At(f, state.picture.maxX, row), 3);
    EXPECT_EQ(At(f, state.picture.maxX + 1, row), 10);
    EXPECT_EQ(At(f, state.picture.maxX + 2, row), 0);

    std::vector<uint8_t> one = Bmp(1, 3, 1, {{0, 0, 0}, {255, 255, 255}}, [](int, int) { return 1; });
    one[54 + 8] = 0xE5;  // 111 then padding 00101
    Told(ReadBmpPicture(Put("ONE.BMP", one)));
    f = Screen();
    int minX = state.picture.minX;
    std::vector<int> got;
    for (int x = minX; x < minX + 9; ++x) got.push_back(At(f, x, 479 - state.picture.minY));
    EXPECT_EQ(got, (std::vector<int>{1, 1, 1, 0, 0, 1, 0, 1, 0}));
}

TEST_F(BmpReader, AutoScaleStretchesTheRectangleOntoTheWholeScreen) {
    // 8 bits, 640 x 400 in a 320 x 200 screen: of two points on one pixel the one drawn
    // later stays.
    auto index = [](int x, int y) { return (x * 3 + y * 7) % 256; };
    Told(ReadBmpPicture(Put("BIG.BMP", Bmp(8, 640, 400, Greys(256), index))));
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.autoScale, 1);
    EXPECT_EQ(state.statusText, "INFO: Auto scale set to accommodate large picture");
    EXPECT_EQ(frontend.beeps, 0);
    EXPECT_EQ(pic.minX, -160);  // CINT(-320.5), the half to the even neighbour
    EXPECT_EQ(pic.maxX, 479);
    EXPECT_EQ(pic.minY, -100);  // CINT(-100.5)
    EXPECT_EQ(pic.maxY, 299);
    pc::Frame f = Screen();
    // Screen column of logical x: round((x - minX) * 319 / 639); a later column drawn on
    // the same pixel stays.
    std::vector<int> lastX(320, -1), lastY(200, -1);
    for (int x = 0; x < 640; ++x) lastX[static_cast<size_t>(std::nearbyint(x * 319.0 / 639))] = x;
    for (int r = 0; r < 400; ++r) lastY[static_cast<size_t>(std::nearbyint((399 - r) * 199.0 / 399))] = 399 - r;
    for (int sy = 0; sy < 200; ++sy)
        for (int sx = 0; sx < 320; ++sx) ASSERT_EQ(At(f, sx, sy), index(lastX[sx], lastY[sy])) << sx << "," << sy;
}

TEST_F(BmpReader, ATallNarrowPictureIsStretchedAcrossTheScreenWithoutHoles) {
    // Only the height is too large: the picture still fills the screen, its 200 columns
    // stretched over 320, each screen column showing the last picture column placed at
    // or left of it.
    auto index = [](int x, int y) { return 1 + (x * 7 + y) % 200; };
    Told(ReadBmpPicture(Put("TALL.BMP", Bmp(8, 200, 400, Greys(256), index))));
    EXPECT_EQ(state.picture.autoScale, 1);
    EXPECT_GT(state.picture.minX, 0);
    pc::Frame f = Screen();
    std::vector<int> columnOf(320, -1), rowOf(200, -1);
    for (int x = 0; x < 200; ++x) {
        for (int s = static_cast<int>(std::nearbyint(x * 319.0 / 199)); s < 320; ++s) columnOf[s] = x;
    }
    // Rows are drawn bottom first: of two on one screen row the upper one stays.
    for (int r = 399; r >= 0; --r) rowOf[static_cast<size_t>(std::nearbyint(r * 199.0 / 399))] = r;
    for (int sy = 0; sy < 200; ++sy)
        for (int sx = 0; sx < 320; ++sx) ASSERT_EQ(At(f, sx, sy), index(columnOf[sx], rowOf[sy])) << sx << "," << sy;
}

TEST_F(BmpReader, WarningsLeaveTheTextOfTheLastEvent) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        int bits, width;
        std::string status;
        int beeps, mode;
    } cases[] = {
        {"no BM", [](auto& f) { f[0] = 'X'; }, 8, 10, "WARNING: First 2 bytes in header <> 'BM'", 1, 13},
        {"offset too far", [](auto& f) { Put32(f, 10, 200); }, 4, 10,
         "WARNING: Bad header - Pointer to image data incorrect", 1, 12},
        {"large and no BM", [](auto& f) { f[1] = 'X'; }, 1, 700, "INFO: Auto scale set to accommodate large picture", 1,
         11},
        {"large with bad pointer", [](auto& f) { Put32(f, 10, 54); }, 1, 700,
         "WARNING: Bad header - Pointer to image data incorrect", 1, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetState();
        frontend.beeps = 0;
        std::vector<uint8_t> file = Bmp(c.bits, c.width, 5, Greys(1 << c.bits), [](int, int) { return 1; });
        c.change(file);
        Told(ReadBmpPicture(Put("WARN.BMP", file)));
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_EQ(frontend.beeps, c.beeps);
        EXPECT_EQ(state.picture.screenMode, c.mode);
        EXPECT_TRUE(raised.empty());
    }
}

// A file whose palette is shorter than its depth allows, as "colours used" gives it.
std::vector<uint8_t> ShortPaletteBmp(int bits, int entries, int32_t coloursUsed, const std::vector<Rgb8>& palette,
                                     const std::function<int(int, int)>& index) {
    // Builds the full file first, then takes the unused palette entries out of the middle, so that
    // header and pixels come from the same code as in the other tests.
    std::vector<uint8_t> full = Bmp(bits, 8, 3, palette, index);
    // Counted in bytes: 4 entries kept of 256 drop 4 * 252 = 1008. The size and the data offset
    // below are written again to match the shorter file.
    const size_t cut = static_cast<size_t>(4 * ((1 << bits) - entries));
    std::vector<uint8_t> file(full.begin(), full.begin() + 54 + 4 * entries);
    file.insert(file.end(), full.begin() + 54 + 4 * (1 << bits), full.end());
    Put32(file, 2, static_cast<int64_t>(full.size() - cut));
    Put32(file, 10, 54 + 4 * entries);
    // The field is signed here, so that a case can put a negative count such as -4 into it.
    Put32(file, 46, coloursUsed);
    return file;
}

TEST_F(BmpReader, ColoursUsedGivesThePaletteSizeWhenTheDepthHoldsIt) {
    const std::vector<Rgb8> four = {{0, 0, 0}, {255, 0, 0}, {0, 252, 0}, {8, 16, 200}};
    auto index = [](int x, int y) { return (x + y) % 4; };
    struct Case {
        int bits, entries;
        int32_t coloursUsed;
        bool shifted;  // read with 2^bits entries: the bad pointer, the pixels moved and cut
    } cases[] = {
        {8, 4, 4, false},
        {4, 4, 4, false},
        {8, 4, 0, true},
        {8, 4, 257, true},
        {8, 4, -4, true},
        // A count the offset does not bear out: the whole palette is there, and taken.
        {8, 256, 16, false},
        {4, 16, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, colours used " + std::to_string(c.coloursUsed));
        ResetState();
        Told(ReadBmpPicture(Put("FEW.BMP", ShortPaletteBmp(c.bits, c.entries, c.coloursUsed, four, index))));
        const PictureState& pic = state.picture;
        EXPECT_EQ(pic.maxColour, (1 << c.bits) - 1);
        if (c.shifted) {
            // The pixels are read from where the palette's missing entries would end, and
            // run out before the last row: the last word is the file's end.
            EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
            continue;
        }
        EXPECT_EQ(state.statusText, "");
        pc::Frame f = Screen();
        for (int i = 0; i <= pic.maxColour; ++i) {
            pc::Rgb6 expected =
                i < 4 ? pc::Rgb6{uint8_t(four[i].r / 4), uint8_t(four[i].g / 4), uint8_t(four[i].b / 4)} : pc::Rgb6{};
            EXPECT_EQ(f.palette[i], expected) << i;
            EXPECT_EQ(pic.paletteRed[i], expected.red) << i;
        }
        const int screenH = c.bits == 8 ? 200 : 480;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(At(f, pic.minX + x, screenH - 1 - (pic.maxY - y)), index(x, y)) << x << "," << y;
        }
        pc::clearWindow();
    }
}

// A cut file of the plain kind shows the rows it holds, the rest in colour 0, and says the
// picture is not whole, at every depth.
TEST_F(BmpReader, ACutFileShowsWhatItHoldsAndSaysItEndsEarly) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        ResetState();
        auto index = [&](int, int) { return 1; };
        std::vector<uint8_t> whole = Bmp(bits, 16, 4, Greys(1 << bits), index);
        const size_t rowBytes = whole.size() - 54 - 4 * (size_t{1} << bits);
        std::vector<uint8_t> cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(rowBytes / 4 + 1));
        Told(ReadBmpPicture(Put("CUT.BMP", cut)));
        EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
        const PictureState& pic = state.picture;
        pc::Frame f = Screen();
        const int screenH = bits == 8 ? 200 : 480;
        // The file's first rows are the picture's bottom ones; its top row was cut.
        EXPECT_EQ(At(f, pic.minX, screenH - 1 - pic.maxY + 3), 1);
        EXPECT_EQ(At(f, pic.minX, screenH - 1 - pic.maxY), 0);

        ResetState();
        Told(ReadBmpPicture(Put("WHOLE.BMP", whole)));
        EXPECT_EQ(state.statusText, "");
    }
}

// The header-size field is never read by this reader: a plain file keeps it whatever the
// field holds, unless it names another header the variants' decoder knows. A file too
// short for the header is still read as this reader reads it, the missing bytes zeros.
TEST_F(BmpReader, TheHeaderSizeFieldSendsOnlyKnownHeadersElsewhere) {
    auto index = [](int x, int y) { return (x + y) % 2; };
    struct Case {
        uint32_t headerSize;
        bool plain;
    } cases[] = {{40, true},  {0, true},   {41, false},  {1000, true},
                 {12, false}, {64, false}, {108, false}, {124, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerSize);
        std::vector<uint8_t> file = Bmp(8, 4, 2, Greys(256), index);
        Put32(file, 14, c.headerSize);
        EXPECT_EQ(IsPlainBmp(file), c.plain);
    }
    std::vector<uint8_t> zero = Bmp(8, 4, 2, Greys(256), index);
    Put32(zero, 14, 0);
    Told(ReadBmpPicture(Put("ZERO.BMP", zero)));
    EXPECT_EQ(state.statusText, "");
    EXPECT_EQ(state.picture.screenMode, 13);

    // 40 bytes: the depth is there, the palette and the pixels are not.
    std::vector<uint8_t> tiny(zero.begin(), zero.begin() + 40);
    EXPECT_TRUE(IsPlainBmp(tiny));
    ResetState();
    Told(ReadBmpPicture(Put("TINY.BMP", tiny)));
    EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
    EXPECT_EQ(state.picture.screenMode, 13);
}

TEST_F(BmpReader, APillowBmpOfAFewColoursShowsItsPixels) {
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Pillow";
    // Pillow writes as many palette entries as the picture has colours, and says so.
    const std::string script = "from PIL import Image; im = Image.new('P', (40, 30)); "
                               "im.putpalette([252, 0, 0, 0, 0, 252, 0, 252, 0]); "
                               "im.paste(1, (5, 5, 21, 21)); im.paste(2, (25, 5, 36, 21)); im.save('" +
                               Host("FEW.BMP") + "')";
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0);
    View("FEW.BMP");
    EXPECT_EQ(state.statusText, "");
    const PictureState& pic = state.picture;
    // Logical rows point up: picture row y lies on screen row 199 - (maxY - y).
    auto shown = [&](int x, int y) { return Shown(pic.minX + x, 199 - (pic.maxY - y)); };
    EXPECT_EQ(shown(0, 0), (pc::Rgb6{63, 0, 0}));
    EXPECT_EQ(shown(10, 10), (pc::Rgb6{0, 0, 63}));
    EXPECT_EQ(shown(30, 10), (pc::Rgb6{0, 63, 0}));
    EXPECT_EQ(shown(39, 29), (pc::Rgb6{63, 0, 0}));
}

TEST_F(BmpReader, AMissingOrEmptyFileIsReportedOnTheTextScreenAndNothingIsCreated) {
    tree->AddFile("EMPTY.BMP");
    for (std::string name : {"EMPTY.BMP", "NONE.BMP"}) {
        SCOPED_TRACE(name);
        ResetState();
        pc::setScreenMode(0);
        frontend.beeps = 0;
        Told(ReadBmpPicture(tree->Dos(name)));
        EXPECT_EQ(state.statusText, "ERROR: File is zero bytes long ?");
        EXPECT_EQ(frontend.beeps, 1);
        EXPECT_EQ(pc::screenMode(), 0);
        EXPECT_EQ(state.picture.screenMode, 0);
        EXPECT_EQ(state.picture.newPalette, 0);
        EXPECT_EQ(pc::textGrid()[0].substr(0, 32), "ERROR: File is zero bytes long ?");
        EXPECT_EQ(pc::cursorRow(), 2);
    }
    EXPECT_FALSE(testing_support::HostFileExists(tree->hostRoot() + "/NONE.BMP"));
    EXPECT_TRUE(raised.empty());
}

TEST_F(BmpReader, SizesBeyondSixteenBitsOverflow) {
    for (int64_t width : {int64_t(40000), int64_t(-40000)}) {
        std::vector<uint8_t> file = Bmp(8, 2, 2, Greys(256), [](int, int) { return 1; });
        Put32(file, 18, width);
        Told(ReadBmpPicture(Put("WIDE.BMP", file)));
        EXPECT_EQ(raised, std::vector<int>{6});
        raised.clear();
    }
    std::vector<uint8_t> file = Bmp(8, 2, 2, Greys(256), [](int, int) { return 1; });
    Put32(file, 22, 32768);
    Told(ReadBmpPicture(Put("HIGH.BMP", file)));
    EXPECT_EQ(raised, std::vector<int>{6});
}

TEST_F(BmpReader, AKeyStopsTheDrawingAndIsConsumed) {
    std::vector<uint8_t> file = Bmp(8, 10, 10, Greys(256), [](int, int) { return 9; });
    int drawnRows = 0;
    frontend.onPoll = [&](int poll) {
        if (poll == 4) pc::pushKey({'x', 0});
    };
    Told(ReadBmpPicture(Put("KEY.BMP", file)));
    EXPECT_FALSE(pc::keyWaiting());
    pc::Frame f = Screen();
    for (int y = 0; y < 200; ++y) drawnRows += At(f, state.picture.minX, y) == 9;
    EXPECT_EQ(drawnRows, 3);  // the rows before the fourth poll
    // The rows in the file are bottom first: the drawn ones are the lowest.
    EXPECT_EQ(At(f, state.picture.minX, 199 - state.picture.minY), 9);
}

TEST_F(BmpReader, AShortFileReadsAsZeros) {
    std::vector<uint8_t> file = Bmp(8, 4, 4, Greys(256), [](int, int) { return 9; });
    file.resize(file.size() - 8);  // the top two rows are gone
    Told(ReadBmpPicture(Put("SHORT.BMP", file)));
    pc::Frame f = Screen();
    int x = state.picture.minX, bottom = 199 - state.picture.minY;
    EXPECT_EQ((std::vector<int>{At(f, x, bottom), At(f, x, bottom - 1), At(f, x, bottom - 2), At(f, x, bottom - 3)}),
              (std::vector<int>{9, 9, 0, 0}));
    EXPECT_TRUE(raised.empty());
}

TEST_F(BmpReader, ShowPictureDropsTheWindowAfterwards) {
    ShowPicture(Put("SMALL.BMP", Bmp(8, 4, 4, Greys(256), [](int, int) { return 9; })));
    // With the window dropped, (0, 0) is the top left corner, which the centred 4 x 4 picture does
    // not cover.
    pc::setPixel(0, 0, 5);
    EXPECT_EQ(At(Screen(), 0, 0), 5);  // screen pixels again, not the upside-down window
    EXPECT_EQ(state.picture.screenWidth, 320);
}

}  // namespace
