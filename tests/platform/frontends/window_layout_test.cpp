// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "platform/frontends/window/window_layout.h"

namespace pc::window {
namespace {

// Checks the window's arithmetic and its blink drawing without opening a window. The layout tests
// cover where the 4:3 picture goes, how often its rows are repeated, the first window size and the
// title. The blink tests share a two-cell text frame: renderFrame turns it into an image, then
// drawBlink changes that image in place for a given phase, and pixel counts per 9x16 cell show
// what changed. Its third argument selects the hidden phase of blinking cells, its fourth whether
// the cursor is shown.
struct RectCase {
    int outputWidth, outputHeight, imageWidth;
    Rect expected;
};

TEST(WindowLayout, PictureIsAWholeMultipleWideAndFourThirdsInShape) {
    // The height follows from the width at 4:3, so the image's own row count is not needed. For
    // 320 in 1000x740, three times gives 960x720, and halving the spare 40 and 20 pixels puts it
    // at 20,10. Widths of 720 take the largest 4:3 rectangle instead.
    const RectCase cases[] = {
        {640, 480, 640, {0, 0, 640, 480}},  // 640-wide modes fill it
        {640, 480, 720, {0, 0, 640, 480}},  // text (720x400) is brought down to it
        {1440, 1080, 720, {0, 0, 1440, 1080}},
        {1280, 1024, 720, {0, 32, 1280, 960}},  // text fills the monitor: 720 is no multiple
        {1000, 480, 720, {180, 0, 640, 480}},
        {1280, 1024, 640, {0, 32, 1280, 960}},    // letterboxed above and below
        {1280, 1024, 320, {0, 32, 1280, 960}},    // 320x200 at four times, rows stretched
        {1920, 1080, 640, {320, 60, 1280, 960}},  // 3x would be 1440 high: two it is
        {1920, 1080, 320, {320, 60, 1280, 960}},
        {1000, 700, 320, {180, 110, 640, 480}},  // 3x is 720 high, too tall
        {1000, 740, 320, {20, 10, 960, 720}},
        {800, 600, 640, {80, 60, 640, 480}},
        {641, 481, 640, {0, 0, 640, 480}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.outputWidth) + "x" + std::to_string(c.outputHeight) + " for " +
                     std::to_string(c.imageWidth));
        EXPECT_EQ(pictureRect(c.outputWidth, c.outputHeight, c.imageWidth), c.expected);
    }
}

TEST(WindowLayout, WindowSmallerThanTheImageGetsTheLargestFourThirdsRectangle) {
    EXPECT_EQ(pictureRect(400, 300, 640), (Rect{0, 0, 400, 300}));
    // The height limits here: 300 rows allow 400 columns, and half of the spare 100 goes on the
    // left. In the next case the width limits, giving 300 rows and 150 above.
    EXPECT_EQ(pictureRect(500, 300, 640), (Rect{50, 0, 400, 300}));
    EXPECT_EQ(pictureRect(400, 600, 640), (Rect{0, 150, 400, 300}));
}

TEST(WindowLayout, NothingToShowGivesAnEmptyRectangle) {
    EXPECT_EQ(pictureRect(0, 480, 640), Rect{});
    EXPECT_EQ(pictureRect(640, -1, 640), Rect{});
    EXPECT_EQ(pictureRect(640, 480, 0), Rect{});
}

TEST(WindowLayout, FitIsTheLargestFourThirdsRectangle) {
    EXPECT_EQ(fitRect(1920, 1080), (Rect{240, 0, 1440, 1080}));  // where whole multiples give 1280x960
    // Fractions are dropped: 700 * 4 / 3 is 933.3, and half of the remaining 67 is 33.
    EXPECT_EQ(fitRect(1000, 700), (Rect{33, 0, 933, 700}));
    EXPECT_EQ(fitRect(800, 1000), (Rect{0, 200, 800, 600}));
    EXPECT_EQ(fitRect(0, 480), Rect{});
}

TEST(WindowLayout, TitleSaysWhatIsShown) {
    Frame picture;
    picture.text = false;
    picture.mode = 12;
    picture.width = 640;
    picture.height = 480;
    // The picture's path wins over the folder pattern when a picture is shown; without a path, the
    // size stands alone and loses its brackets.
    EXPECT_EQ(windowTitle(picture, "C:\\PICS\\CAT.PCX", "C:\\PICS\\*.*"),
              "qel - C:\\PICS\\CAT.PCX (640 x 480, 16 colours)");
    picture.mode = 13;
    picture.width = 320;
    picture.height = 200;
    EXPECT_EQ(windowTitle(picture, "", ""), "qel - 320 x 200, 256 colours");
    Frame text;
    // In text the picture's path is ignored, and the pattern is cut after its last backslash.
    EXPECT_EQ(windowTitle(text, "C:\\PICS\\CAT.PCX", "C:\\PICS\\*.*"), "qel - C:\\PICS\\");
    EXPECT_EQ(windowTitle(text, "", ""), "qel");
}

TEST(WindowLayout, RowsAreRepeatedUpToThePictureHeight) {
    // The quotient is rounded up: 480 / 400 is 1.2 and gives 2, 720 / 200 is 3.6 and gives 4. The
    // result is at least 1, also for an image with no rows.
    EXPECT_EQ(rowRepeat(480, 400), 2);  // text
    EXPECT_EQ(rowRepeat(720, 200), 4);
    EXPECT_EQ(rowRepeat(960, 480), 2);
    EXPECT_EQ(rowRepeat(480, 480), 1);
    EXPECT_EQ(rowRepeat(300, 400), 1);  // shrunk, not repeated
    EXPECT_EQ(rowRepeat(480, 0), 1);
}

TEST(WindowLayout, FirstWindowFitsTheDesktop) {
    // Twice the size, 1280x960, would take this desktop's full width, so the window stays at
    // 640x480. An unknown desktop of 0x0 gets the same size.
    EXPECT_EQ(initialWindowSize(1280, 1024), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(initialWindowSize(1920, 1080), (Rect{0, 0, 1280, 960}));
    EXPECT_EQ(initialWindowSize(3840, 2160), (Rect{0, 0, 2560, 1920}));
    EXPECT_EQ(initialWindowSize(0, 0), (Rect{0, 0, 640, 480}));
}

// A 2x1 text frame: cell 0 a blinking white-on-blue 'A', cell 1 a plain one.
Frame TwoCells() {
    Frame frame;
    frame.text = true;
    frame.width = 2;
    frame.height = 1;
    frame.characters = {'A', 'A'};
    // The two differ only in bit 7, the blink bit; the low bits select background 1 and foreground
    // 15, the two palette entries set below.
    frame.attributes = {0x9F, 0x1F};
    // Palette components run from 0 to 63, so 42 becomes 170, the 0xAA of kBlue, and 63 becomes
    // 255.
    frame.palette[1] = {0, 0, 42};
    frame.palette[15] = {63, 63, 63};
    frame.cursorVisible = false;
    return frame;
}

uint32_t Pixel(const RgbImage& image, int x, int y) {
    // Three bytes per pixel, rows packed without padding. Nothing is range-checked, so callers
    // must stay inside the image.
    size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
    return (uint32_t(image.rgb[i]) << 16) | (uint32_t(image.rgb[i + 1]) << 8) | image.rgb[i + 2];
}

int CountColour(const RgbImage& image, int x0, int y0, int width, int height, uint32_t colour) {
    int n = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) n += Pixel(image, x, y) == colour;
    return n;
}

constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x0000AA;

TEST(WindowBlink, HiddenPhaseBlanksOnlyBlinkingCells) {
    Frame frame = TwoCells();
    RgbImage image = renderFrame(frame);
    ASSERT_EQ(image.width, 18);
    // The plain cell's own count serves as the reference, so the test does not depend on the
    // font's shape of the letter. The check that it is above zero keeps the later comparisons from
    // passing on a blank image.
    int glyph = CountColour(image, 9, 0, 9, 16, kWhite);
    ASSERT_GT(glyph, 0);
    ASSERT_EQ(CountColour(image, 0, 0, 9, 16, kWhite), glyph);  // shown phase: as rendered

    drawBlink(frame, image, true, false);
    EXPECT_EQ(CountColour(image, 0, 0, 9, 16, kBlue), 9 * 16);
    EXPECT_EQ(CountColour(image, 9, 0, 9, 16, kWhite), glyph);
}

TEST(WindowBlink, BitSevenAsBrightBackgroundDoesNotBlink) {
    Frame frame = TwoCells();
    frame.blinkEnabled = false;
    EXPECT_FALSE(blinks(frame));
    RgbImage image = renderFrame(frame);
    RgbImage before = image;
    // The hidden phase is requested on purpose: with blinking disabled it must leave every byte
    // alone.
    drawBlink(frame, image, true, false);
    EXPECT_EQ(image.rgb, before.rgb);
}

TEST(WindowBlink, CursorIsAnUnderlineInTheCellsForeground) {
    Frame frame = TwoCells();
    frame.attributes = {0x1F, 0x1F};
    // Spaces have no foreground dots, so any white pixel must come from the cursor.
    frame.characters = {' ', ' '};
    frame.cursorVisible = true;
    frame.cursorColumn = 1;
    RgbImage image = renderFrame(frame);
    drawBlink(frame, image, false, true);
    // The cursor covers rows 13 and 14 of the cell's 16, 9 pixels wide, hence 18; the row beneath
    // stays background.
    EXPECT_EQ(CountColour(image, 9, 13, 9, 2, kWhite), 18);
    EXPECT_EQ(CountColour(image, 9, 0, 9, 13, kBlue), 9 * 13);
    EXPECT_EQ(CountColour(image, 9, 15, 9, 1, kBlue), 9);
    EXPECT_EQ(CountColour(image, 0, 0, 9, 16, kBlue), 9 * 16);

    RgbImage off = renderFrame(frame);
    drawBlink(frame, off, false, false);
    EXPECT_EQ(CountColour(off, 9, 0, 9, 16, kBlue), 9 * 16);
}

TEST(WindowBlink, BadFramesAreDrawnSafely) {
    Frame frame = TwoCells();
    frame.cursorVisible = true;
    // Each position lies just outside or well outside the grid of one row and two columns, and the
    // cursor must then leave no mark.
    for (auto [row, column] : {std::pair{-1, 0}, std::pair{0, 2}, std::pair{1, 0}, std::pair{0, -5}}) {
        frame.cursorRow = row;
        frame.cursorColumn = column;
        RgbImage image = renderFrame(frame);
        RgbImage before = image;
        drawBlink(frame, image, false, true);
        EXPECT_EQ(image.rgb, before.rgb) << row << "," << column;
    }
    // Attributes shorter than the grid, and an image smaller than the frame says.
    frame.cursorRow = 0;
    frame.cursorColumn = 1;
    // The cursor now stands on a cell that has no attribute. No pixels are checked; the call only
    // has to return.
    frame.attributes = {0x9F};
    RgbImage image = renderFrame(frame);
    drawBlink(frame, image, true, true);
    // The size claims 16x16 but there is no pixel data, and drawBlink must not add any.
    RgbImage tiny;
    tiny.width = 16;
    tiny.height = 16;
    drawBlink(frame, tiny, true, true);
    EXPECT_TRUE(tiny.rgb.empty());
}

TEST(WindowBlink, OnlyTextWithACursorOrBlinkingCellsBlinks) {
    Frame frame = TwoCells();
    EXPECT_TRUE(blinks(frame));
    // Without bit 7 and with the cursor hidden nothing changes between phases; either one alone is
    // enough to make the frame blink.
    frame.attributes = {0x1F, 0x1F};
    EXPECT_FALSE(blinks(frame));
    frame.cursorVisible = true;
    EXPECT_TRUE(blinks(frame));
    Frame graphics;
    graphics.text = false;
    graphics.cursorVisible = false;
    EXPECT_FALSE(blinks(graphics));
}

}  // namespace
}  // namespace pc::window
