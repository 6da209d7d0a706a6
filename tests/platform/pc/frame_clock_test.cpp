// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "pc_fixture.h"

using namespace pc;
using pc_test::PcTest;

namespace {

// Print and capture in text mode, then check the frame against positions worked out by hand.
// locate counts rows and columns from 1, while the frame's cells and cursor count from 0.
TEST_F(PcTest, TextFrameHoldsCellsCursorAndTextColours) {
    locate(2, 5);
    setColour(14, 4);
    print("Z");
    Frame frame;
    captureFrame(frame);
    EXPECT_TRUE(frame.text);
    EXPECT_EQ(frame.mode, 0);
    EXPECT_EQ(frame.width, 80);
    EXPECT_EQ(frame.height, 25);
    // Row 2, column 5 is cell (2 - 1) * 80 + (5 - 1) = 84. The attribute holds the background in
    // its high four bits and the foreground in its low four, so colours 14 on 4 give 0x4E.
    EXPECT_EQ(frame.characters[84], 'Z');
    EXPECT_EQ(frame.attributes[84], 0x4E);
    EXPECT_EQ(frame.cursorRow, 1);
    // Printing moved the cursor one past the Z, which stands in column 4 counted from 0.
    EXPECT_EQ(frame.cursorColumn, 5);
    EXPECT_FALSE(frame.cursorVisible);  // hidden while the program draws
    EXPECT_EQ(frame.palette[14], (Rgb6{63, 63, 21}));
    EXPECT_TRUE(frame.pixels.empty());
}

TEST_F(PcTest, CursorShowsWhileALineIsTyped) {
    // A front-end that looks at the screen whenever the PC waits for a key, then types.
    struct Looking : QuietFrontend {
        std::vector<bool> shown;
        void poll(PollKind) override {
            Frame frame;
            captureFrame(frame);
            shown.push_back(frame.cursorVisible);
            // Enter ends the line readLine waits for; without it the call would have nothing to
            // finish on.
            pushKey({13, 0});
        }
    } looking;
    setFrontend(&looking);
    readLine();
    inkey();
    // Detached before the assertions, since a failing ASSERT leaves the test at once and looking
    // is a local the PC would still point to.
    setFrontend(nullptr);
    // One poll from readLine, then one from inkey, which looks for a key without showing the
    // cursor.
    ASSERT_EQ(looking.shown.size(), 2u);
    EXPECT_TRUE(looking.shown[0]);
    EXPECT_FALSE(looking.shown[1]);
}

TEST_F(PcTest, GraphicsFramesDecodeEveryLayout) {
    struct Case {
        int mode, width, height, x, y, colour;
    };
    // Points chosen to catch layout mistakes: an odd row in mode 1, where CGA memory interleaves
    // rows, last rows and columns, and colours such as 9 and 6 that set different bit planes.
    const Case cases[] = {{1, 320, 200, 5, 1, 2},     {2, 640, 200, 639, 199, 1}, {7, 320, 200, 319, 0, 9},
                          {9, 640, 350, 9, 349, 6},   {11, 640, 480, 1, 478, 1},  {12, 640, 480, 638, 479, 12},
                          {13, 320, 200, 100, 7, 201}};
    // One frame serves all the cases, so a capture must also shrink what a larger mode left: mode
    // 13 follows the 640 x 480 of mode 12.
    Frame frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        setScreenMode(c.mode);
        setPixel(c.x, c.y, c.colour);
        setPixel(0, 0, 1);
        captureFrame(frame);
        ASSERT_FALSE(frame.text);
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        ASSERT_EQ(frame.pixels.size(), static_cast<size_t>(c.width * c.height));
        EXPECT_TRUE(frame.characters.empty());
        EXPECT_FALSE(frame.cursorVisible);
        // The frame agrees with pixel() everywhere.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                ASSERT_EQ(frame.pixels[static_cast<size_t>(y) * c.width + x], pixel(x, y)) << x << "," << y;
            }
        }
        EXPECT_EQ(frame.pixels[static_cast<size_t>(c.y) * c.width + c.x], c.colour);
    }
}

TEST_F(PcTest, FrameOfAFullPlanarScreenIsQuick) {
    setScreenMode(12);
    // 640 * 480 / 8 = 38400 bytes cover the screen, one bit per pixel in a plane.
    for (uint32_t i = 0; i < 38400; ++i) poke(kVgaSegment, i, static_cast<uint8_t>(i * 37));
    Frame frame;
    // Captured once before timing, so that the frame's first allocation is not measured.
    captureFrame(frame);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) captureFrame(frame);
    double each = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 10;
    // Generous against slow builds; a decode pixel by pixel through a switch is far slower.
    EXPECT_LT(each, 20.0);
}

TEST_F(PcTest, ClockTextComesFromTheFrontEndsLocalTime) {
    QuietFrontend clock;
    setFrontend(&clock);
    struct Case {
        double seconds;
        const char* time;
        const char* date;
    };
    // Seconds count from the start of 1970. Fractions and negative values round down: 951782399.5
    // is still 23:59:59, and -1 belongs to the day before.
    const Case cases[] = {
        {1797932400.0, "09:40:00", "12-22-2026"},
        {0.0, "00:00:00", "01-01-1970"},
        {951782399.5, "23:59:59", "02-28-2000"},
        {951782400.0, "00:00:00", "02-29-2000"},   // a leap day of a year divisible by 400
        {4107542400.0, "00:00:00", "03-01-2100"},  // 2100 has no 29 February
        {-1.0, "23:59:59", "12-31-1969"},
    };
    for (const Case& c : cases) {
        clock.setClock(c.seconds);
        EXPECT_EQ(timeOfDay(), c.time) << c.seconds;
        EXPECT_EQ(dateText(), c.date) << c.seconds;
    }
    clock.setClock(1797932400.25);
    EXPECT_DOUBLE_EQ(secondsSinceMidnight(), 9 * 3600 + 40 * 60 + 0.25);
    pause(3);  // the quiet front-end moves its clock on
    EXPECT_EQ(timeOfDay(), "09:40:03");
    // A pause of zero or less must leave the clock where it is, not turn it back.
    pause(0);
    pause(-4);
    EXPECT_EQ(timeOfDay(), "09:40:03");
    setFrontend(nullptr);
}

// A front-end shown for a scope gives the one before back at its end, also when scopes
// nest; the quiet one then starts its clock again, as when the front-end is cleared.
TEST_F(PcTest, FrontendScopeGivesBackTheFrontEndBefore) {
    // Moves the quiet clock off its starting 09:40:00, so that the last check can tell a restarted
    // clock from one that merely carried on.
    pause(60);
    EXPECT_EQ(timeOfDay(), "09:41:00");
    QuietFrontend outer, inner;
    outer.setClock(0);
    inner.setClock(86399);
    {
        FrontendScope showingOuter(outer);
        EXPECT_EQ(timeOfDay(), "00:00:00");
        {
            FrontendScope showingInner(inner);
            EXPECT_EQ(timeOfDay(), "23:59:59");
        }
        EXPECT_EQ(&frontend(), &outer);
    }
    EXPECT_EQ(timeOfDay(), "09:40:00");
}

TEST_F(PcTest, RandomFractionsRepeatFromPowerOn) {
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) first.push_back(randomFraction());
    testing_support::RestartedMachine restarted;
    double sum = 0;
    for (int i = 0; i < 1000; ++i) {
        double r = randomFraction();
        // Compared exactly: the restart must replay the same sequence, which also keeps the
        // statistical checks below from varying between runs.
        ASSERT_EQ(r, first[i]);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
    }
    EXPECT_NEAR(sum / 1000, 0.5, 0.05);
    // 2 x r rounded gives 0, 1, 2 in about 1/4, 1/2, 1/4.
    int counts[3] = {};
    // nearbyint takes ties to even, so r up to 0.25 counts as 0 and r from 0.75 as 2. As r stays
    // below 1, the index cannot pass 2.
    for (int i = 0; i < 40000; ++i) counts[static_cast<int>(std::nearbyint(2 * randomFraction()))]++;
    EXPECT_NEAR(counts[1] / 40000.0, 0.5, 0.02);
    EXPECT_NEAR(counts[0] / 40000.0, 0.25, 0.02);
}

TEST_F(PcTest, RestartIsPowerOn) {
    // Each of these leaves something a restart has to undo: the mode, the text colours and a
    // waiting key.
    setScreenMode(13);
    setColour(3, 2);
    pushKey({'a', 0});
    testing_support::RestartedMachine restarted;
    EXPECT_EQ(screenMode(), 0);
    EXPECT_FALSE(keyWaiting());
    EXPECT_EQ(textGrid()[0], std::string(80, ' '));
    print("a");
    // Offset 1 is the attribute of the top-left cell, so this checks the cursor's return as well
    // as the colours: 3 on 2 would have left 0x23.
    EXPECT_EQ(peek(kCgaSegment, 1), 0x07);
}

}  // namespace
