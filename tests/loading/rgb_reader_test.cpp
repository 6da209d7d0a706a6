// SPDX-License-Identifier: MIT
#include "loading/rgb_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "loading/reader_fixture.h"
#include "loading/show_picture.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

using reader_test::Put16;
using reader_test::raised;
using reader_test::ReaderTest;
using reader_test::Told;

using Colour = std::array<uint8_t, 3>;

// Builds a picture file in memory: width and height as 16-bit words, low byte first, then the rows
// from y = 0 with three bytes a pixel. Rgb(2, 2, ...) gives 4 + 2 * 2 * 3 = 16 bytes.
std::vector<uint8_t> Rgb(int width, int height, const std::function<Colour(int, int)>& colour) {
    std::vector<uint8_t> file(4);
    Put16(file, 0, width);
    Put16(file, 2, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t c : colour(x, y)) file.push_back(c);
    return file;
}

class RgbReader : public ReaderTest {};

TEST(GreyLevel, RoundsTheWeightedSumHalvesToEven) {
    EXPECT_EQ(GreyLevel(0, 0, 0), 0);
    EXPECT_EQ(GreyLevel(255, 255, 255), 255);
    // Red weighs 0.30, green 0.59 and blue 0.11. They add up to 1, so equal components come back
    // unchanged, as 17 does below.
    EXPECT_EQ(GreyLevel(10, 0, 0), 3);
    EXPECT_EQ(GreyLevel(0, 10, 0), 6);  // 5.9
    EXPECT_EQ(GreyLevel(0, 0, 50), 5);  // 5.4999999: the single-precision 0.11 lies below 0.11
    EXPECT_EQ(GreyLevel(5, 0, 0), 2);   // 1.5000000596
    EXPECT_EQ(GreyLevel(17, 17, 17), 17);
}

TEST_F(RgbReader, SmallPicturesTake64ColoursThroughTheMapInMode13) {
    // Components up to 255: divisor 64. Up to 63: divisor 16.
    for (int top : {255, 63}) {
        SCOPED_TRACE(top);
        // The 1 added keeps each quotient within 0 to 3: 255 / 64 = 3 and 63 / 16 = 3, while 255 /
        // 63 would give a fifth level.
        int divisor = top / 4 + 1;
        // Red reaches top in the last column and green in the last row, so the largest component
        // in the file is exactly top, the value expected in paletteScale.
        auto colour = [&](int x, int y) {
            return Colour{uint8_t(x * top / 319), uint8_t(y * top / 199), uint8_t((x + y) % (top + 1))};
        };
        ResetState();
        InitialiseState();
        Told(ReadRgbPicture(Put("PIC.RGB", Rgb(320, 200, colour))));
        const PictureState& pic = state.picture;
        EXPECT_EQ(pic.screenMode, 13);
        EXPECT_EQ(pic.maxColour, 255);
        EXPECT_EQ(pic.maxX, 319);
        EXPECT_EQ(pic.maxY, 199);
        EXPECT_EQ(pic.paletteScale, top);
        EXPECT_EQ(pic.monochrome, 0);
        pc::Frame f = Screen();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                Colour c = colour(x, y);
                // Three base-4 digits, red lowest. For top 255 the last pixel is (255, 199 * 255 /
                // 199 = 255, 518 % 256 = 6), giving 3 + 4 * 3 + 16 * 0 = 15.
                int index = c[0] / divisor + 4 * (c[1] / divisor) + 16 * (c[2] / divisor);
                ASSERT_EQ(At(f, x, y), state.EgaToVgaMap[index]) << x << "," << y;
            }
    }
}

TEST_F(RgbReader, LargerPicturesTake16GreysInMode12) {
    struct Case {
        // The first two cases pass 320 x 200 by one column and by one row, so either excess alone
        // must lead to mode 12. The third is also larger than the 640 x 480 screen.
        int width, height, top;
    } cases[] = {{321, 200, 255}, {320, 201, 63}, {1024, 768, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto colour = [&](int x, int y) {
            return Colour{uint8_t(x * c.top / (c.width - 1)), uint8_t(y * c.top / (c.height - 1)), uint8_t(c.top / 2)};
        };
        ResetState();
        Told(ReadRgbPicture(Put("BIG.RGB", Rgb(c.width, c.height, colour))));
        const PictureState& pic = state.picture;
        EXPECT_EQ(pic.screenMode, 12);
        EXPECT_EQ(pic.monochrome, 1);
        EXPECT_EQ(pic.maxColour, 15);
        EXPECT_EQ(pic.maxX, c.width - 1);
        EXPECT_EQ(pic.maxY, c.height - 1);
        EXPECT_EQ(pic.paletteScale, c.top);
        pc::Frame f = Screen();
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(pic.paletteRed[i], 4 * i);
            EXPECT_EQ(pic.paletteBlue[i], 4 * i);
            EXPECT_EQ(f.palette[i], (pc::Rgb6{uint8_t(4 * i), uint8_t(4 * i), uint8_t(4 * i)}));
        }
        // The division is done in whole numbers before it becomes a double: 255 gives 15, 63 gives
        // 3 and 200 gives 12.
        double divisor = c.top / 16;
        // A picture larger than the screen is cropped at the right and bottom, not scaled, so only
        // the part that fits is compared.
        for (int y = 0; y < std::min(c.height, 480); ++y)
            for (int x = 0; x < std::min(c.width, 640); ++x) {
                Colour k = colour(x, y);
                // Each component is rounded to a whole level before the weighting, which rounds
                // again; weighting first could give another grey. With divisor 12, 18 becomes 1.5
                // and then 2, and 30 becomes 2.5 and also 2.
                int grey = GreyLevel(int16_t(std::nearbyint(k[0] / divisor)), int16_t(std::nearbyint(k[1] / divisor)),
                                     int16_t(std::nearbyint(k[2] / divisor)));
                // Levels can pass the 16 greys, as 255 / 15 = 17 does, and are held at 15.
                ASSERT_EQ(At(f, x, y), std::min(grey, 15)) << x << "," << y;
            }
    }
}

TEST_F(RgbReader, TheAnalysisReportsEachRowBeforeReadingIt) {
    // A poll follows each row's read: at the third poll the report names row 2.
    std::vector<std::string> atThird;
    frontend.onPoll = [&](int poll) {
        // Copied during the poll, because the drawing that follows leaves the text screen for a
        // graphics mode.
        if (poll == 3) atThird = pc::textGrid();
    };
    auto colour = [](int, int y) { return Colour{uint8_t(y * 100), 0, 0}; };
    Told(ReadRgbPicture(Put("REPORT.RGB", Rgb(4, 5, colour))));
    ASSERT_GE(atThird.size(), 5u);
    // On a blank line the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    auto trimmed = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
    EXPECT_EQ(trimmed(atThird[0]), "Analysing RGB colour scheme of picture " + tree->Dos("REPORT.RGB"));
    // Rows count from 0, so the last of the 5 rows is 4.
    EXPECT_EQ(trimmed(atThird[1]), "Lines done" + std::string(18, ' ') + " 2 of 4");
    // The largest value of rows 0 and 1; the 200 of row 2 is not in the report yet.
    EXPECT_EQ(trimmed(atThird[2]), "Max RGB values" + std::string(14, ' ') + " 100");
    // 101 * 101 * 101, as each component can take the values 0 to 100.
    EXPECT_EQ(trimmed(atThird[3]), "Max colours" + std::string(17, ' ') + " 1030301");
    EXPECT_EQ(trimmed(atThird[4]), "Press ESC to abort this stage and move to next");
    EXPECT_EQ(state.statusText, "");
}

TEST_F(RgbReader, FullComponentsShowSixteenMillionColours) {
    std::vector<std::string> atFirst;
    frontend.onPoll = [&](int poll) {
        // The report precedes each row's read, so the maximum found in row 0 first shows at the
        // second poll.
        if (poll == 2) atFirst = pc::textGrid();
    };
    Told(ReadRgbPicture(Put("WHITE.RGB", Rgb(2, 2, [](int, int) { return Colour{255, 255, 255}; }))));
    ASSERT_GE(atFirst.size(), 4u);
    EXPECT_EQ(atFirst[3].substr(28, 10), " 16777216 ");
}

TEST_F(RgbReader, EscInTheAnalysisDrawsWithTheLargestValueSoFar) {
    // Row 0 reaches 10; ESC after it: divisor 3, and row 1's 255 counts as level 3.
    frontend.onPoll = [&](int poll) {
        // Pushed once only: the analysis takes this key, and the drawing still goes on to row 1.
        if (poll == 1) pc::pushKey({27, 0});
    };
    auto colour = [](int, int y) { return y == 0 ? Colour{10, 0, 0} : Colour{255, 255, 255}; };
    Told(ReadRgbPicture(Put("ESC.RGB", Rgb(3, 2, colour))));
    EXPECT_EQ(state.picture.paletteScale, 10);
    pc::Frame f = Screen();
    // 10 / 4 + 1 = 3 is the divisor, and 10 / 3 = 3 is the red level.
    EXPECT_EQ(At(f, 0, 0), state.EgaToVgaMap[3]);
    // 255 / 3 = 85 is held at level 3 in all three components: 3 + 12 + 48 = 63.
    EXPECT_EQ(At(f, 0, 1), state.EgaToVgaMap[63]);
    EXPECT_TRUE(raised.empty());
}

TEST_F(RgbReader, EscInTheDrawingLeavesTheRestUndrawn) {
    // Polls: one after each of the 3 analysed rows, then one after each drawn row.
    frontend.onPoll = [&](int poll) {
        // The fourth poll is the one after the first drawn row, so row 0 stays on the screen and
        // row 1 is never drawn.
        if (poll == 4) pc::pushKey({27, 0});
    };
    Told(ReadRgbPicture(Put("STOP.RGB", Rgb(2, 3, [](int, int) { return Colour{255, 255, 255}; }))));
    pc::Frame f = Screen();
    EXPECT_EQ(At(f, 0, 0), state.EgaToVgaMap[63]);
    EXPECT_EQ(At(f, 0, 1), 0);
}

TEST_F(RgbReader, BlackPicturesDivideByOne) {
    // Small: divisor 1 and map entry 0; large: the mode-12 divisor of 0 becomes 1.
    ShowPicture(Put("BLACK.RGB", Rgb(3, 3, [](int, int) { return Colour{0, 0, 0}; })));
    EXPECT_EQ(state.picture.screenMode, 13);
    EXPECT_EQ(At(Screen(), 1, 1), state.EgaToVgaMap[0]);
    EXPECT_EQ(state.picture.paletteScale, 63);  // ShowPicture's for a 0

    // Darker than 16: the components are the grey levels themselves.
    Told(ReadRgbPicture(Put("DARK.RGB", Rgb(400, 2, [](int x, int) {
                                return Colour{uint8_t(x % 16), uint8_t(x % 16), uint8_t(x % 16)};
                            }))));
    EXPECT_EQ(state.picture.screenMode, 12);
    EXPECT_EQ(state.picture.paletteScale, 15);
    pc::Frame f = Screen();
    // 15 / 16 is 0 in whole numbers, so the divisor of 1 applies, and equal components x weigh to
    // grey x.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(At(f, x, 1), x);
    EXPECT_TRUE(raised.empty());
}

TEST_F(RgbReader, EmptyAndShortFilesDrawBlackAndSaySo) {
    // No pixels in the header: no picture.
    for (const std::vector<uint8_t>& header : {std::vector<uint8_t>{}, std::vector<uint8_t>{0xFF, 0xFF, 5, 0, 1}}) {
        ShowOutcome outcome = Told(ReadRgbPicture(Put("EMPTY.RGB", header)));
        EXPECT_EQ(outcome.how, ::Shown::Refused);
        // Both limits are -1 for a refused file, even where the header gives a height of 5.
        EXPECT_EQ(state.picture.maxX, -1);
        EXPECT_EQ(state.picture.maxY, -1);
    }
    // The text is that of the second header, whose width FFFFh reads as the signed value -1.
    EXPECT_EQ(state.statusText, "ERROR: Picture size-1 X 5 holds no pixels");

    std::vector<uint8_t> file = Rgb(2, 2, [](int, int) { return Colour{255, 0, 0}; });
    file.resize(4 + 6);  // the second row is gone
    Told(ReadRgbPicture(Put("SHORT.RGB", file)));
    EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
    pc::Frame f = Screen();
    EXPECT_EQ(At(f, 1, 0), state.EgaToVgaMap[3]);
    // Missing bytes count as 0, so the lost row is drawn in the colour of black.
    EXPECT_EQ(At(f, 1, 1), state.EgaToVgaMap[0]);

    // A header that claims far more than the file holds ends at once.
    std::vector<uint8_t> huge = {0xFF, 0x7F, 0xFF, 0x7F, 9, 9, 9};
    Told(ReadRgbPicture(Put("HUGE.RGB", huge)));
    EXPECT_EQ(state.picture.maxX, 32766);
    // The three bytes after the header make one pixel of 9s, the only data the analysis finds.
    EXPECT_EQ(state.picture.paletteScale, 9);
    EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
    EXPECT_TRUE(raised.empty());

    // Told leaves the status line alone when there is no message, so a planted text shows whether
    // reading a whole file clears it.
    state.statusText = "before";
    Told(ReadRgbPicture(Put("WHOLE.RGB", Rgb(2, 2, [](int, int) { return Colour{255, 0, 0}; }))));
    EXPECT_EQ(state.statusText, "");
}

}  // namespace
