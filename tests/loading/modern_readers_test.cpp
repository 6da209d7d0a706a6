// SPDX-License-Identifier: MIT
// PNG, GIF and JPEG shown as an indexed BMP of the same picture would be: mode by colour
// count, the palette in the working tables and the hardware, centred or scaled to fit.
#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <limits>
#include <optional>
#include <set>

#include "loading/indexed_picture.h"

#include "loading/modern_fixture.h"
#include "loading/reader_fixture.h"

namespace {

using modern_test::Colour;
using reader_test::ReaderTest;

// The sixteen colours of a drawing, none a grey.
const std::vector<Colour> kSixteen = {{0, 0, 0},     {200, 0, 0},   {0, 200, 0},   {0, 0, 200},
                                      {200, 200, 0}, {0, 200, 200}, {200, 0, 200}, {255, 128, 0},
                                      {128, 255, 0}, {0, 128, 255}, {255, 0, 128}, {128, 0, 255},
                                      {64, 32, 16},  {16, 64, 32},  {32, 16, 64},  {252, 248, 244}};

class ModernReader : public ReaderTest {
protected:
    // The colour at picture pixel (x, y) of an unscaled picture: the top row lies at
    // logical y = maxY, which is screen row screenHeight - 1 - maxY.
    pc::Rgb6 AtPicture(int x, int y) {
        const PictureState& pic = state.picture;
        return Shown(pic.minX + x, pic.screenHeight - 1 - pic.maxY + y);
    }
    static pc::Rgb6 Six(Colour c) { return {uint8_t(c.red / 4), uint8_t(c.green / 4), uint8_t(c.blue / 4)}; }
    static pc::Rgb6 Working(int i) {
        const PictureState& pic = state.picture;
        return {uint8_t(pic.paletteRed[i]), uint8_t(pic.paletteGreen[i]), uint8_t(pic.paletteBlue[i])};
    }
    // Colour i + row + column, a pattern that uses every colour.
    static std::vector<uint8_t> Pattern(int width, int height, int colours) {
        std::vector<uint8_t> indices;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) indices.push_back(uint8_t((x + 3 * y) % colours));
        }
        return indices;
    }
};

TEST_F(ModernReader, PalettePngKeepsItsIndicesAndColoursInMode12) {
    auto indices = Pattern(40, 30, 16);
    Put("DRAWING.PNG", modern_test::PalettePng(40, 30, kSixteen, indices));
    View("DRAWING.PNG");
    EXPECT_TRUE(testing_support::raised.empty());
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 12);
    EXPECT_EQ(pic.maxColour, 15);
    EXPECT_EQ(pic.newPalette, 1);
    EXPECT_EQ(pic.autoScale, 0);
    EXPECT_EQ(pic.paletteScale, 63);
    // Centred: CINT((639 - 40) / 2) = CINT(299.5) = 300, CINT((479 - 30) / 2) = 224.
    EXPECT_EQ(pic.minX, 300);
    EXPECT_EQ(pic.maxX, 339);
    EXPECT_EQ(pic.minY, 224);
    EXPECT_EQ(pic.maxY, 253);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Working(i), Six(kSixteen[i])) << i;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(AtPicture(x, y), Six(kSixteen[indices[y * 40 + x]])) << x << "," << y;
        }
    }
    EXPECT_EQ(state.statusText, "");
}

TEST_F(ModernReader, ModeByColourCount) {
    struct Case {
        int colours;
        int16_t mode;
        int16_t maxColour;
    };
    for (Case c : {Case{2, 11, 1}, Case{3, 12, 15}, Case{16, 12, 15}, Case{17, 13, 255}, Case{256, 13, 255}}) {
        std::vector<Colour> palette;
        for (int i = 0; i < c.colours; ++i) palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
        Put("COUNT.PNG", modern_test::PalettePng(32, 16, palette, Pattern(32, 16, c.colours)));
        ResetState();
        View("COUNT.PNG");
        EXPECT_EQ(state.picture.screenMode, c.mode) << c.colours;
        EXPECT_EQ(state.picture.maxColour, c.maxColour) << c.colours;
        // Entries the picture does not define are black.
        if (c.colours < c.maxColour + 1) {
            EXPECT_EQ(Working(c.colours), (pc::Rgb6{0, 0, 0})) << c.colours;
        }
    }
}

TEST_F(ModernReader, TrueColourOfFewColoursGetsAnExactPaletteDarkestFirst) {
    // White, red and black pixels of an RGBA file, and one half-transparent white.
    std::vector<uint8_t> rgba = {255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 128};
    Put("FEW.PNG", modern_test::RgbaPng(4, 1, rgba));
    View("FEW.PNG");
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 12);
    // Composed over black, 255 * 128 / 255 = 128 gives 32 in six bits.
    EXPECT_EQ(Working(0), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(Working(1), (pc::Rgb6{63, 0, 0}));
    EXPECT_EQ(Working(2), (pc::Rgb6{32, 32, 32}));
    EXPECT_EQ(Working(3), (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(AtPicture(0, 0), (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(AtPicture(1, 0), (pc::Rgb6{63, 0, 0}));
    EXPECT_EQ(AtPicture(2, 0), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(AtPicture(3, 0), (pc::Rgb6{32, 32, 32}));
}

TEST_F(ModernReader, PaletteTransparencyIsComposedOverBlack) {
    std::vector<Colour> palette = {{255, 255, 255}, {200, 100, 40}, {0, 0, 255}};
    Put("GLASS.PNG", modern_test::PalettePng(3, 1, palette, {0, 1, 2}, {255, 0, 128}));
    View("GLASS.PNG");
    EXPECT_EQ(state.picture.screenMode, 12);
    EXPECT_EQ(Working(0), (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(Working(1), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(Working(2), (pc::Rgb6{0, 0, 32}));  // 255 * 128 / 255 = 128
    EXPECT_EQ(AtPicture(1, 0), (pc::Rgb6{0, 0, 0}));
}

TEST_F(ModernReader, ManyColoursAreReducedTo256InMode13) {
    Put("SKY.PNG", modern_test::RgbaPng(200, 150, modern_test::Gradient(200, 150, 4)));
    View("SKY.PNG");
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 13);
    EXPECT_EQ(pic.maxColour, 255);
    pc::Frame frame;
    pc::captureFrame(frame);
    std::set<int> used(frame.pixels.begin(), frame.pixels.end());
    EXPECT_GT(used.size(), 200u);
    // The corners keep their colours near enough: black top left, bright red-blue top right.
    pc::Rgb6 topLeft = AtPicture(0, 0), topRight = AtPicture(199, 0);
    EXPECT_LE(topLeft.red + topLeft.green + topLeft.blue, 6);
    EXPECT_GE(topRight.red, 56);
    EXPECT_LE(topRight.green, 6);
}

// The DAC shows 6 bits of each component: colours reduced as if the screen kept 8 would
// each lose up to 3 levels there, all the same way, and a dark gradient would come out
// darker by about one and a half levels. Dithered against what is shown, the picture
// keeps its brightness.
TEST_F(ModernReader, ColoursReducedForTheDacKeepThePicturesBrightness) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            rgba.insert(rgba.end(), {uint8_t(x / 4), uint8_t(y / 3), uint8_t((x + y) / 8), 255});
        }
    }
    Put("DUSK.PNG", modern_test::RgbaPng(320, 200, rgba));
    View("DUSK.PNG");
    ASSERT_EQ(state.picture.screenMode, 13);
    auto widened = [](uint8_t v) { return (v << 2) | (v >> 4); };
    std::array<long, 3> difference{};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const pc::Rgb6 c = AtPicture(x, y);
            const uint8_t* s = rgba.data() + (y * 320 + x) * 4;
            difference[0] += widened(c.red) - s[0];
            difference[1] += widened(c.green) - s[1];
            difference[2] += widened(c.blue) - s[2];
        }
    }
    for (long d : difference) EXPECT_LT(std::abs(double(d) / (320 * 200)), 0.5);
}

TEST_F(ModernReader, LargerThanTheScreenKeepsItsShapeCentredOnBlack) {
    // 700 x 10: the left half colour 1, the right half colour 2; one factor for both axes
    // gives 640 x 9 on the square pixels of mode 12.
    std::vector<uint8_t> indices(700 * 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 700; ++x) indices[y * 700 + x] = x < 350 ? 1 : 2;
    }
    Put("WIDE.PNG", modern_test::PalettePng(700, 10, kSixteen, indices));
    View("WIDE.PNG");
    const PictureState& pic = state.picture;
    EXPECT_EQ(state.statusText, "INFO: Auto scale set to accommodate large picture");
    EXPECT_EQ((std::vector<int>{pic.minX, pic.maxX, pic.maxY - pic.minY + 1}), (std::vector<int>{0, 639, 9}));
    EXPECT_EQ(AtPicture(0, 0), Six(kSixteen[1]));
    EXPECT_EQ(AtPicture(639, 8), Six(kSixteen[2]));
    EXPECT_EQ(Shown(0, 0), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(Shown(639, 479), (pc::Rgb6{0, 0, 0}));

    // A one-pixel column taller than the screen stays one pixel wide.
    Put("LINE.PNG", modern_test::PalettePng(1, 600, kSixteen, std::vector<uint8_t>(600, 5)));
    View("LINE.PNG");
    EXPECT_TRUE(testing_support::raised.empty());
    EXPECT_EQ((std::vector<int>{pic.maxX - pic.minX + 1, pic.maxY - pic.minY + 1}), (std::vector<int>{1, 480}));
    EXPECT_EQ(AtPicture(0, 100), Six(kSixteen[5]));
}

TEST_F(ModernReader, APortraitPhotoStaysAPortraitAndIsReducedAtItsScreenSize) {
    // 480 x 640 of smooth gradients (far more than 256 colours): mode 13, where a pixel is
    // 5/6 as wide as it is tall, so 200 rows and 180 columns.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x)
            rgba.insert(rgba.end(), {uint8_t(x / 2), uint8_t(y / 3), uint8_t((x + y) / 5), 255});
    Put("TALL.PNG", modern_test::RgbaPng(480, 640, rgba));
    View("TALL.PNG");
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 13);
    EXPECT_EQ((std::vector<int>{pic.minX, pic.maxX, pic.minY, pic.maxY}), (std::vector<int>{70, 249, 0, 199}));
    EXPECT_EQ(At(Screen(), 10, 100), 0);  // the rest in colour 0
    // The bottom right corner is near (239, 213, 223) / 4.
    pc::Rgb6 corner = AtPicture(179, 199);
    EXPECT_NEAR(corner.red, 60, 3);
    EXPECT_NEAR(corner.green, 53, 3);
    EXPECT_NEAR(corner.blue, 56, 3);
}

TEST_F(ModernReader, AKeyWhileDrawingStopsItAndIsConsumed) {
    Put("DRAWING.PNG", modern_test::PalettePng(40, 30, kSixteen, std::vector<uint8_t>(1200, 7)));
    pc::pushKey({'q', 0});
    View("DRAWING.PNG");
    EXPECT_FALSE(pc::keyWaiting());
    EXPECT_EQ(state.picture.screenMode, 12);
    EXPECT_EQ(AtPicture(0, 0), Six(kSixteen[0]));
}

TEST_F(ModernReader, GifTransparentColourIsBlackAndInterlacedRowsLandInPlace) {
    std::vector<Colour> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<uint8_t> indices(8 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) indices[y * 8 + x] = uint8_t(x < 4 ? y % 3 : 3);
    }
    Put("CLIP.GIF", modern_test::Gif(8, 16, palette, indices, {.transparent = 3, .interlaced = true}));
    View("CLIP.GIF");
    EXPECT_EQ(state.statusText, "");
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 12);
    EXPECT_EQ(Working(3), (pc::Rgb6{0, 0, 0}));
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(AtPicture(0, y), Six(palette[y % 3])) << y;
        EXPECT_EQ(AtPicture(7, y), (pc::Rgb6{0, 0, 0})) << y;
    }
}

TEST_F(ModernReader, GifFrameSmallerThanItsScreenLeavesTheRestBlack) {
    std::vector<Colour> palette = {{255, 255, 0}, {0, 0, 255}};
    Put("FRAME.GIF",
        modern_test::Gif(2, 2, palette, {1, 1, 1, 1}, {.screenWidth = 6, .screenHeight = 4, .left = 2, .top = 1}));
    View("FRAME.GIF");
    EXPECT_EQ(state.picture.maxX - state.picture.minX + 1, 6);
    EXPECT_EQ(AtPicture(0, 0), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(AtPicture(2, 1), (pc::Rgb6{0, 0, 63}));
    EXPECT_EQ(AtPicture(3, 2), (pc::Rgb6{0, 0, 63}));
    EXPECT_EQ(AtPicture(5, 3), (pc::Rgb6{0, 0, 0}));
}

TEST_F(ModernReader, JpegPhotoInMode13LooksLikeItsSource) {
    auto rgb = modern_test::Gradient(160, 100, 3);
    Put("PHOTO.JPG", modern_test::Jpeg(160, 100, rgb));
    View("PHOTO.JPG");
    const PictureState& pic = state.picture;
    ASSERT_EQ(pic.screenMode, 13);
    long error = 0;
    for (int y = 0; y < 100; y += 7) {
        for (int x = 0; x < 160; x += 7) {
            pc::Rgb6 c = AtPicture(x, y);
            const uint8_t* s = rgb.data() + (y * 160 + x) * 3;
            error += std::abs(c.red - s[0] / 4) + std::abs(c.green - s[1] / 4) + std::abs(c.blue - s[2] / 4);
        }
    }
    EXPECT_LT(error / (15 * 23 * 3), 4);  // a few 6-bit steps at most, on average
}

TEST_F(ModernReader, JpegDosNamesOfALongExtensionAllShowThePicture) {
    testing_support::WriteHostFile(Host("photo.jpeg"), modern_test::Jpeg(16, 16, modern_test::Gradient(16, 16, 3)));
    for (std::string name : {"PHOTO~1.JPE", "photo.jpeg"}) {
        ResetState();
        pc::setScreenMode(0);
        View(name);
        EXPECT_EQ(state.picture.screenMode, 13) << name;
        EXPECT_EQ(state.statusText, "") << name;
    }
}

// Broken files of each type: the message, a beep, no error raised, no crash.
TEST_F(ModernReader, BrokenFilesGiveTheirMessage) {
    auto png = modern_test::PalettePng(40, 30, kSixteen, Pattern(40, 30, 16));
    auto photoPng = modern_test::RgbaPng(64, 64, modern_test::Gradient(64, 64, 4));
    auto gif = modern_test::Gif(40, 30, kSixteen, Pattern(40, 30, 16));
    auto jpeg = modern_test::Jpeg(64, 64, modern_test::Gradient(64, 64, 3));
    // Cut inside the picture data.
    auto cut = [](std::vector<uint8_t> bytes) {
        bytes.resize(bytes.size() * 3 / 4);
        return bytes;
    };
    auto badCrc = png;
    badCrc[20] ^= 0xFF;  // inside IHDR
    std::vector<uint8_t> garbage(300, 0x5A);
    auto bareJpeg = jpeg;
    bareJpeg.resize(200);  // within the header tables

    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string status;
        int16_t mode;  // 0: nothing shown
    };
    const std::vector<Case> cases = {
        {"EMPTY.PNG", {}, "ERROR: File is zero bytes long ?", 0},
        {"EMPTY.GIF", {}, "ERROR: File is zero bytes long ?", 0},
        {"EMPTY.JPG", {}, "ERROR: File is zero bytes long ?", 0},
        {"JUNK.PNG", garbage, "ERROR: Not a PNG file", 0},
        {"JUNK.GIF", garbage, "ERROR: Not a GIF file", 0},
        {"JUNK.JPG", garbage, "ERROR: Not a JPEG file", 0},
        {"CRC.PNG", badCrc, "ERROR: Bad PNG file - IHDR: CRC error", 0},
        {"HEADER.PNG", modern_test::PngHeaderOnly(40, 30), "ERROR: PNG file ends early", 0},
        {"HUGE.PNG", modern_test::PngHeaderOnly(20000, 20000, true),
         "ERROR: Picture size 20000 X 20000 is beyond 268435456 pixels", 0},
        {"HALF.PNG", cut(png), "WARNING: File ends early - picture incomplete", 12},
        {"HALFRGB.PNG", cut(photoPng), "WARNING: File ends early - picture incomplete", 13},
        {"HALF.GIF", cut(gif), "WARNING: File ends early - picture incomplete", 12},
        {"HALF.JPG", cut(jpeg), "WARNING: File ends early - picture incomplete", 13},
        {"BARE.JPG", bareJpeg, "ERROR: JPEG file ends early", 0},
    };
    for (const Case& c : cases) {
        Put(c.name, c.bytes);
        ResetState();
        pc::setScreenMode(0);
        View(c.name);
        EXPECT_TRUE(testing_support::raised.empty()) << c.name;
        EXPECT_EQ(state.statusText, c.status) << c.name;
        EXPECT_EQ(pc::screenMode(), c.mode) << c.name;
    }
}

// The memory of a decoded picture is sized from its header only within the bounds: a
// side from 1 to 32767, at most 4096 x 4096 pixels, and a byte count that fits both a
// size and a signed 64-bit offset.
TEST(PictureBytes, TheHeadersSizeWithinTheBoundsGivesTheBytesAndNothingElse) {
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    constexpr bool kWideSizes = std::numeric_limits<size_t>::max() >= (uint64_t{1} << 32);
    struct Case {
        int64_t width, height, bytesPerPixel;
        std::optional<size_t> bytes;
    } cases[] = {
        {1, 1, 1, 1},
        {0, 5, 1, std::nullopt},
        {5, 0, 1, std::nullopt},
        {-1, 5, 1, std::nullopt},
        {5, -3, 4, std::nullopt},
        {3, 2, 0, std::nullopt},
        {3, 2, -4, std::nullopt},
        {32767, 1, 4, 131068},
        {32768, 1, 1, std::nullopt},
        {1, 32768, 1, std::nullopt},
        {4096, 4096, 4, 67108864},
        {8192, 2048, 1, 16777216},
        {4096, 4097, 1, std::nullopt},
        {32767, 32767, 1, std::nullopt},
        {-32768, -32768, 1, std::nullopt},  // a product of two negatives is no size
        {4096, 4096, 256, kWideSizes ? std::optional<size_t>(size_t{1} << 32) : std::nullopt},
        {2, 1, kMax64 / 2 + 1, std::nullopt},  // one byte past what int64 holds
        {4096, 4096, kMax64, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckedPictureBytes(c.width, c.height, c.bytesPerPixel), c.bytes)
            << c.width << " x " << c.height << " x " << c.bytesPerPixel;
    }
}

TEST_F(ModernReader, ASizeRefusedIsTheReadersRefusalWithTheSizeOnTheScreen) {
    ShowOutcome outcome = Noted("before");
    EXPECT_EQ(CheckedPictureBytes(640, 480, 4, outcome), size_t{1228800});
    EXPECT_EQ(outcome.message, "before");
    EXPECT_EQ(CheckedPictureBytes(5000, 5000, 1, outcome), std::nullopt);
    EXPECT_EQ(outcome.how, Shown::Refused);
    EXPECT_EQ(outcome.message, "ERROR: Picture size 5000 X 5000 is beyond 16777216 pixels");
    EXPECT_EQ(frontend.beeps, 1);
}

// Each scan of a progressive file is a pass over the whole picture: the file's own
// number of them is bounded, whatever the picture's size.
TEST_F(ModernReader, AProgressiveJpegOfMoreThanAHundredScansIsRefused) {
    auto pixels = modern_test::Gradient(64, 64, 3);
    for (auto [scans, status, mode] : {std::tuple{10, "", 13},
                                       {100, "", 13},
                                       {101, "ERROR: JPEG file of more than 100 scans", 0},
                                       {379, "ERROR: JPEG file of more than 100 scans", 0}}) {
        Put("SCANS.JPG", modern_test::Jpeg(64, 64, pixels, 90, scans));
        ResetState();
        pc::setScreenMode(0);
        View("SCANS.JPG");
        EXPECT_TRUE(testing_support::raised.empty()) << scans;
        EXPECT_EQ(state.statusText, status) << scans;
        EXPECT_EQ(pc::screenMode(), mode) << scans;
    }
}

// The reduction of a picture beyond four million pixels takes its buffers in another
// way than a smaller one; photos of that size, one after the other in one process (a
// batch worker), may not leave any of them behind.
TEST_F(ModernReader, ReducingLargePhotosKeepsNoMemory) {
    const int w = 2100, h = 2000;
    auto rgba = modern_test::Gradient(w, h, 4);
    IndexedPicture picture;
    ShowOutcome refusal;
    ASSERT_TRUE(IndexedFromRgba(w, h, rgba, picture, refusal));  // the library's threads start once
    auto inUse = [] {
        struct mallinfo2 m = mallinfo2();
        return static_cast<long>(m.uordblks + m.hblkhd);
    };
    long before = inUse();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(IndexedFromRgba(w, h, rgba, picture, refusal));
    EXPECT_EQ(picture.palette.size(), 256u);
    // Under AddressSanitizer the heap is its own and this says nothing; its leak check
    // at the end of the run stands in for it.
    EXPECT_LT(inUse() - before, 16 * 1024);
}

TEST_F(ModernReader, ACutPngShowsItsTopRows) {
    auto indices = Pattern(40, 30, 16);
    auto png = modern_test::PalettePng(40, 30, kSixteen, indices);
    png.resize(png.size() * 3 / 4);
    Put("HALF.PNG", png);
    View("HALF.PNG");
    for (int x = 0; x < 40; ++x) EXPECT_EQ(AtPicture(x, 0), Six(kSixteen[indices[x]])) << x;
}

}  // namespace
