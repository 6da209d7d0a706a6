// SPDX-License-Identifier: MIT
// Frames as RGB images: text cells from the 8x16 font, indexed pixels, the 6-to-8-bit
// widening, and PNG files read back through libpng.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <array>
#include <png.h>

#include "platform/frontends/common/screenshot.h"
#include "platform/pc/fonts.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "support/fresh_machine.h"
#include "support/qel_run.h"

namespace {

using pc::Frame;
using pc::RgbImage;

uint32_t At(const RgbImage& image, int x, int y) {
    size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
    return (uint32_t(image.rgb[i]) << 16) | (uint32_t(image.rgb[i + 1]) << 8) | image.rgb[i + 2];
}

uint32_t Wide(pc::Rgb6 c) {
    return (uint32_t(pc::widen6(c.red)) << 16) | (pc::widen6(c.green) << 8) | pc::widen6(c.blue);
}

// 80x25 blank cells, with text colours c that are all different.
Frame TextFrame() {
    Frame frame;
    frame.characters.assign(80 * 25, ' ');
    frame.attributes.assign(80 * 25, 0x07);
    for (int c = 0; c < 16; ++c) frame.palette[c] = {uint8_t(c * 4), uint8_t(63 - c), uint8_t(c)};
    return frame;
}

TEST(RenderFrame, WidensSixBitComponents) {
    struct Case {
        uint8_t six, eight;
    };
    for (Case c : {Case{0, 0}, Case{1, 4}, Case{21, 85}, Case{32, 130}, Case{42, 170}, Case{63, 255}}) {
        EXPECT_EQ(pc::widen6(c.six), c.eight) << int(c.six);
    }
}

TEST(RenderFrame, TextCellsFromTheFontWithForegroundAndBackground) {
    Frame frame = TextFrame();
    frame.characters[0] = 'A';
    frame.attributes[0] = 0x1E;  // yellow on blue
    frame.characters[81] = 219;  // full block, row 1 column 1
    frame.attributes[81] = 0x4A;
    RgbImage image = pc::renderFrame(frame);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
            bool lit = x < 8 && (pc::kFont8x16['A'][y] & (0x80 >> x));
            EXPECT_EQ(At(image, x, y), Wide(frame.palette[lit ? 14 : 1])) << x << "," << y;
        }
    }
    EXPECT_EQ(At(image, 9 + 3, 16 + 7), Wide(frame.palette[10]));
    EXPECT_EQ(At(image, 719, 399), Wide(frame.palette[0]));
}

// The ninth dot column joins the line-drawing characters to their neighbours and
// keeps every other character apart, even where its eighth column is lit.
TEST(RenderFrame, NinthColumnRepeatsTheEighthOnlyForLineDrawing) {
    struct Case {
        uint8_t code;
        bool repeats;
    };
    for (Case c : {Case{0xC4, true}, Case{0xC0, true}, Case{0xDB, true}, Case{0xDF, true}, Case{0xB1, false},
                   Case{0xB0, false}, Case{0xB2, false}, Case{0xDD, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.code));
        Frame frame = TextFrame();
        frame.characters[1] = c.code;
        frame.attributes[1] = 0x1E;
        RgbImage image = pc::renderFrame(frame);
        int lit = 0;
        for (int y = 0; y < 16; ++y) {
            bool eighth = pc::kFont8x16[c.code][y] & 1;
            lit += eighth;
            EXPECT_EQ(At(image, 9 + 7, y), Wide(frame.palette[eighth ? 14 : 1])) << y;
            EXPECT_EQ(At(image, 9 + 8, y), Wide(frame.palette[eighth && c.repeats ? 14 : 1])) << y;
        }
        if (c.code != 0xDD) {
            EXPECT_GT(lit, 0) << "a case whose eighth column is lit somewhere";
        }
    }
}

TEST(RenderFrame, AttributeBit7IsBlinkOrBrightBackground) {
    Frame frame = TextFrame();
    frame.characters[0] = 'B';
    frame.attributes[0] = 0xC7;  // background 4 blinking, or background 12
    frame.blinkEnabled = true;
    RgbImage blinking = pc::renderFrame(frame);
    EXPECT_EQ(At(blinking, 0, 0), Wide(frame.palette[4]));
    bool anyLit = false;  // the glyph is drawn: the "on" phase
    for (int y = 0; y < 16; ++y) anyLit = anyLit || At(blinking, 2, y) == Wide(frame.palette[7]);
    EXPECT_TRUE(anyLit);
    frame.blinkEnabled = false;
    EXPECT_EQ(At(pc::renderFrame(frame), 0, 0), Wide(frame.palette[12]));
}

TEST(RenderFrame, GraphicsAtTheirOwnResolutionThroughThePalette) {
    Frame frame;
    frame.text = false;
    frame.mode = 13;
    frame.width = 4;
    frame.height = 2;
    frame.pixels = {0, 1, 2, 255, 255, 2, 1, 0};
    frame.palette[1] = {63, 0, 0};
    frame.palette[2] = {21, 42, 63};
    frame.palette[255] = {1, 32, 62};
    RgbImage image = pc::renderFrame(frame);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(At(image, 0, 0), 0x000000u);
    EXPECT_EQ(At(image, 1, 0), 0xFF0000u);
    EXPECT_EQ(At(image, 2, 0), 0x55AAFFu);
    EXPECT_EQ(At(image, 3, 0), 0x0482FBu);
    EXPECT_EQ(At(image, 0, 1), 0x0482FBu);
    EXPECT_EQ(At(image, 3, 1), 0x000000u);
}

TEST(RenderFrame, MalformedFramesDoNotReadOutOfBounds) {
    Frame graphics;
    graphics.text = false;
    graphics.width = 64;
    graphics.height = 64;
    graphics.pixels = {7};  // far too short: the rest reads as colour 0
    graphics.palette[7] = {63, 63, 63};
    RgbImage image = pc::renderFrame(graphics);
    EXPECT_EQ(At(image, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(image, 63, 63), 0x000000u);

    Frame text;
    text.characters = {'A'};  // one cell of 80x25
    EXPECT_EQ(pc::renderFrame(text).width, 720);

    Frame negative;
    negative.width = -5;
    EXPECT_EQ(pc::renderFrame(negative).rgb.size(), 0u);
}

TEST(RenderFrame, ReusedImageIsRedrawnWhole) {
    Frame frame = TextFrame();
    RgbImage image;
    frame.attributes.assign(80 * 25, 0x20);
    pc::renderFrame(frame, image);
    frame.attributes.assign(80 * 25, 0x30);
    pc::renderFrame(frame, image);
    EXPECT_EQ(At(image, 320, 200), Wide(frame.palette[3]));
}

class PngFile : public ::testing::Test {
protected:
    testing_support::FreshMachine machine_;
    testing_support::TempDir temp_;
    const std::string& dir_ = temp_.path();
};

TEST_F(PngFile, WrittenImageReadsBackWithItsSizeAndPixels) {
    RgbImage image{3, 2, std::vector<uint8_t>(3 * 2 * 3, 0)};
    image.rgb[0] = 0xFF;                    // (0,0) red
    image.rgb[(1 * 3 + 2) * 3 + 2] = 0xAA;  // (2,1) blue 170
    std::string path = dir_ + "/out.png";
    ASSERT_TRUE(pc::writePng(image, path));

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
    png.format = PNG_FORMAT_RGB;
    ASSERT_EQ(png.width, 3u);
    ASSERT_EQ(png.height, 2u);
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, image.rgb);
}

// The screenshot key never writes over a name that exists, nor through a link planted
// there: it takes the next number, atomically.
TEST_F(PngFile, ScreenshotTakesTheNextFreeName) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const double when = 86400.0 * 365 + 3661;  // 1971-01-01 01:01:01
    testing_support::WriteHostFile("qel-19710101-010101.png", "mine");
    ASSERT_EQ(symlink((dir_ + "/victim").c_str(), "qel-19710101-010101-2.png"), 0);
    EXPECT_EQ(pc::saveScreenshot(machine_.machine, when), "qel-19710101-010101-3.png");
    EXPECT_EQ(pc::saveScreenshot(machine_.machine, when), "qel-19710101-010101-4.png");
    EXPECT_EQ(testing_support::ReadHostFile("qel-19710101-010101.png"), "mine");
    EXPECT_FALSE(testing_support::HostFileExists(dir_ + "/victim"));
    EXPECT_EQ(testing_support::ReadPng("qel-19710101-010101-3.png").width, 720);
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += e.path().filename().string()[0] != '.';
    EXPECT_EQ(entries, 4u);
    size_t hidden = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) hidden += e.path().filename().string()[0] == '.';
    EXPECT_EQ(hidden, 0u);
    EXPECT_EQ(chdir(cwd), 0);
}

TEST_F(PngFile, UnwritableOrEmptyImagesFail) {
    RgbImage image{1, 1, {1, 2, 3}};
    EXPECT_FALSE(pc::writePng(image, dir_ + "/no/such/dir/out.png"));
    EXPECT_FALSE(pc::writePng(RgbImage{}, dir_ + "/empty.png"));
    EXPECT_FALSE(pc::writePng(RgbImage{2, 2, {1, 2, 3}}, dir_ + "/short.png"));
}

// A named screenshot replaces a file of the user's whole and keeps its mode; a read-only
// file, a link or a folder at the name is left as it is, as the DOS writers leave them.
TEST_F(PngFile, NamedScreenshotsReplaceOnlyWhatMayBeReplaced) {
    RgbImage image{1, 1, {1, 2, 3}};
    const std::string mine = dir_ + "/mine.png", locked = dir_ + "/locked.png", link = dir_ + "/link.png";
    testing_support::WriteHostFile(mine, std::string("old"));
    chmod(mine.c_str(), 0600);
    ASSERT_TRUE(pc::writePng(image, mine));
    struct stat st;
    ASSERT_EQ(stat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(testing_support::ReadHostFile(mine), "old");

    testing_support::WriteHostFile(locked, std::string("keep"));
    chmod(locked.c_str(), 0444);
    EXPECT_FALSE(pc::writePng(image, locked));
    EXPECT_EQ(testing_support::ReadHostFile(locked), "keep");
    ASSERT_EQ(symlink(locked.c_str(), link.c_str()), 0);
    EXPECT_FALSE(pc::writePng(image, link));
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(pc::writePng(image, dir_));
    EXPECT_EQ(testing_support::HostFolderEntries(dir_),
              (std::vector<std::string>{"link.png", "locked.png", "mine.png"}));
}

}  // namespace

namespace {

// Pixels set through the PC in every graphics mode: the bytes they make in video memory,
// and the colours the screenshot shows for them.
TEST_F(PngFile, PixelsSetInEveryGraphicsModeShowInTheScreenshot) {
    struct Case {
        int mode, width, height, colour;
        uint16_t segment;
        uint8_t firstByte;  // of the segment, after pixel (0, 0) is set
        uint32_t corner;    // RGB of the colour at (0, 0); (width-1, height-1) gets colour 1
        uint32_t one;       // RGB of colour 1
    } cases[] = {
        {1, 320, 200, 3, pc::kCgaSegment, 0xC0, 0xFFFFFF, 0x55FFFF},
        {2, 640, 200, 1, pc::kCgaSegment, 0x80, 0xFFFFFF, 0xFFFFFF},
        {7, 320, 200, 15, pc::kVgaSegment, 0x80, 0xFFFFFF, 0x0000AA},
        {8, 640, 200, 15, pc::kVgaSegment, 0x80, 0xFFFFFF, 0x0000AA},
        {9, 640, 350, 15, pc::kVgaSegment, 0x80, 0xFFFFFF, 0x0000AA},
        {11, 640, 480, 1, pc::kVgaSegment, 0x80, 0xFFFFFF, 0xFFFFFF},
        {12, 640, 480, 15, pc::kVgaSegment, 0x80, 0xFFFFFF, 0x0000AA},
        {13, 320, 200, 40, pc::kVgaSegment, 40, 0xFF0000, 0x0000AA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        testing_support::FreshMachine fresh;
        pc::setScreenMode(c.mode);
        pc::setPixel(0, 0, c.colour);
        pc::setPixel(c.width - 1, c.height - 1, 1);
        EXPECT_EQ(pc::peek(c.segment, 0), c.firstByte);
        std::string path = dir_ + "/mode.png";
        ASSERT_TRUE(pc::writeScreenPng(fresh.machine, path));

        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
        png.format = PNG_FORMAT_RGB;
        ASSERT_EQ(png.width, static_cast<unsigned>(c.width));
        ASSERT_EQ(png.height, static_cast<unsigned>(c.height));
        RgbImage back{c.width, c.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.rgb.data(), 0, nullptr));
        EXPECT_EQ(At(back, 0, 0), c.corner);
        EXPECT_EQ(At(back, 1, 0), 0u);
        EXPECT_EQ(At(back, c.width - 1, c.height - 1), c.one);
        EXPECT_EQ(At(back, c.width - 2, c.height - 1), 0u);
    }
}

}  // namespace

namespace {

// The pHYs chunk of a PNG file as (across, down, unit); zeros when there is none.
std::array<uint32_t, 3> Aspect(const std::string& path) {
    std::string bytes = testing_support::ReadHostFile(path);
    size_t at = bytes.find("pHYs");
    if (at == std::string::npos || at + 13 > bytes.size()) return {};
    auto word = [&](size_t i) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(bytes[i + k]);
        return v;
    };
    return {word(at + 4), word(at + 8), static_cast<uint8_t>(bytes[at + 12])};
}

// --screenshot keeps the native pixels and says what shape they have on the screen:
// 320x200 pixels are 6 across for every 5 down, 640x480 ones square, the text
// screen's 720x400 dots 27 across for every 20 down.
TEST_F(PngFile, ScreenshotRecordsThePixelAspect) {
    struct Case {
        int mode;
        std::array<uint32_t, 3> aspect;
    } cases[] = {{13, {6, 5, 0}}, {12, {1, 1, 0}}, {9, {48, 35, 0}}, {0, {27, 20, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        testing_support::FreshMachine fresh;
        pc::setScreenMode(c.mode);
        std::string path = dir_ + "/aspect.png";
        ASSERT_TRUE(pc::writeScreenPng(fresh.machine, path));
        EXPECT_EQ(Aspect(path), c.aspect);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        EXPECT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << "the chunk broke the file";
        png_image_free(&png);
    }
}

TEST(FourThirds, PicturesAsTheMonitorShowsThem) {
    for (auto [width, height] : {std::pair{320, 200}, {640, 400}, {640, 350}, {640, 480}}) {
        RgbImage seen = pc::fourThirds(RgbImage{width, height, std::vector<uint8_t>(size_t(width * height * 3), 7)});
        EXPECT_EQ(seen.width, 640);
        EXPECT_EQ(seen.height, 480);
        EXPECT_EQ(seen.rgb, std::vector<uint8_t>(640 * 480 * 3, 7));
    }
    EXPECT_EQ(pc::fourThirds(RgbImage{}).width, 0);
}

}  // namespace
