// SPDX-License-Identifier: MIT
// Pictures of every screen mode saved as V01 and V02: the brightness classes, the pairs
// and blocks counted into colours, and the dithered pixels.
#include "saving/cga_converters.h"

#include <gtest/gtest.h>

#include "saving/conversion_fixture.h"

namespace {

using conversion_test::Dot;
using conversion_test::OnlyThese;
using conversion_test::SavedImage;

class CgaConverters : public conversion_test::ConversionTest {
protected:
    // The bytes of a CGA screen on which these rows of text were printed, one after the
    // other from the top left, with nothing else drawn.
    static std::string PrintedScreen(int mode, const std::vector<std::string>& rows) {
        pc::setScreenMode(mode);
        for (const std::string& row : rows) pc::print(row);
        return Memory(pc::kCgaSegment, 16192);
    }

    // Fills rows from..to of the screen with one colour.
    static void FillRows(int from, int to, int width, int colour) {
        for (int y = from; y <= to; ++y)
            for (int x = 0; x < width; ++x) pc::setPixel(x, y, colour);
    }
};

TEST_F(CgaConverters, GreyStepRoundsTheWeightedSumThenDropsTheRemainder) {
    struct Case {
        int16_t red, green, blue, stepWidth, cls;
    } cases[] = {
        {63, 63, 63, 16, 3},
        {63, 63, 63, 21, 3},
        {63, 63, 63, 13, 4},
        {0, 0, 0, 16, 0},
        // 0.3 x 42 = 12.6 rounds to 13: class 1 of width 13, class 0 of width 16.
        {42, 0, 0, 13, 1},
        {42, 0, 0, 16, 0},
        // 21 x 0.3 + 21 x 0.59 + 63 x 0.11 = 25.62 rounds to 26.
        {21, 21, 63, 13, 2},
        {21, 21, 63, 26, 1},
        // A width of 0 counts as 1: every level is its own class (0.59 x 20 = 11.8).
        {0, 20, 0, 0, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GreyStep(c.red, c.green, c.blue, c.stepWidth), c.cls)
            << c.red << "," << c.green << "," << c.blue << " / " << c.stepWidth;
    }
}

TEST_F(CgaConverters, StepWidthSplitsTheScaleIntoKClasses) {
    state.picture.paletteScale = 63;
    EXPECT_EQ(StepWidth(3), 21);
    EXPECT_EQ(StepWidth(4), 16);
    EXPECT_EQ(StepWidth(5), 13);
    state.picture.paletteScale = 255;  // an RGB picture's scale
    EXPECT_EQ(StepWidth(4), 64);
    state.picture.paletteScale = 1;  // (1 + 1) / 4 = 0.5, rounded to the even 0
    EXPECT_EQ(StepWidth(4), 0);
}

// ---- to mode 1 --------------------------------------------------------------------

TEST_F(CgaConverters, TextScreenToMode1SavesOnlyTheRefusal) {
    ShowBlank(0);
    PutText(0, 0, "HELLO");
    std::string saved = Save(1);
    EXPECT_EQ(saved.substr(7), PrintedScreen(1, {"Converting mode 0 to mode 1 not possible"}));
    EXPECT_FALSE(PixelFileExists());
    EXPECT_EQ(state.picture.screenMode, 1);
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(CgaConverters, Mode2PairsToMode1CountTheirLitPixels) {
    ShowBlank(2);
    Draw({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {5, 3, 1}, {638, 199, 1}, {639, 199, 1}});
    EXPECT_TRUE(OnlyThese(SaveAndDecode(1), {{0, 0, 2}, {1, 0, 1}, {2, 3, 1}, {319, 199, 2}}));
}

TEST_F(CgaConverters, Mode11BlocksToMode1CountUpToThree) {
    ShowBlank(11);
    Draw({{0, 0, 1},  // one lit
          {2, 0, 1},
          {3, 0, 1},
          {2, 1, 1},  // three
          {4, 0, 1},
          {5, 0, 1},
          {4, 1, 1},
          {5, 1, 1},  // four, drawn as three
          {6, 0, 1},
          {7, 1, 1},  // two
          {639, 399, 1},
          {0, 400, 1},
          {639, 479, 1}});  // rows 400 on fall below the screen
    EXPECT_TRUE(OnlyThese(SaveAndDecode(1), {{0, 0, 1}, {1, 0, 3}, {2, 0, 3}, {3, 0, 2}, {319, 199, 1}}));
}

TEST_F(CgaConverters, Mode12ToMode1DrawsBrightnessClassesAtRoundedPlaces) {
    ShowBlank(12);
    // Default colours: 7 has L 42 (class 2), 8 L 21 (1), 9 L 26 (1), 15 L 63 (3).
    // x / 2 and y / 2.4 rounded, halves to even: source column 1 lands on 0, 3 on 2;
    // where several records land on one pixel the last drawn stays, class 0 included.
    Draw({{1, 1, 7},         // (0, 0), last of x 0-1, y 0-1
          {3, 0, 15},        // (2, 0), then drawn over in colour 0 by (5, 1)
          {6, 3, 9},         // (3, 1), last of x 6, y 2-3
          {9, 6, 15},        // (4, 2): 6 / 2.4 is just below 2.5
          {637, 478, 8},     // (318, 199)
          {639, 479, 15}});  // (320, 200), off the screen
    EXPECT_TRUE(OnlyThese(SaveAndDecode(1), {{0, 0, 2}, {3, 1, 1}, {4, 2, 3}, {318, 199, 1}}));
}

TEST_F(CgaConverters, Mode13ToMode1DrawsBrightnessClassesInPlace) {
    ShowBlank(13);
    Draw({{0, 0, 15}, {1, 0, 7}, {2, 0, 8}, {319, 199, 31}, {5, 5, 40}, {6, 5, 4}});
    // 40 is (63, 0, 0), L 19: class 1; 4 is (42, 0, 0), L 13: class 0.
    EXPECT_TRUE(OnlyThese(SaveAndDecode(1), {{0, 0, 3}, {1, 0, 2}, {2, 0, 1}, {319, 199, 3}, {5, 5, 1}}));
}

TEST_F(CgaConverters, AWidePaletteScaleMakesTheClassesWideAndThePictureDark) {
    ShowBlank(13);
    state.picture.paletteScale = 255;  // a step width of 64: L 63 is still class 0
    Draw({{0, 0, 15}, {1, 0, 31}});
    EXPECT_TRUE(OnlyThese(SaveAndDecode(1), {}));
}

TEST_F(CgaConverters, Mode9HasNoRuleAndSavesAnEmptyScreen) {
    for (int16_t target : std::initializer_list<int16_t>{1, 2}) {
        ShowBlank(9);
        Draw({{0, 0, 15}, {100, 100, 7}, {639, 349, 9}});
        SavedImage saved = SaveAndDecode(target);
        EXPECT_EQ(saved.length, 16192) << target;
        EXPECT_TRUE(OnlyThese(saved, {})) << target;
        EXPECT_FALSE(PixelFileExists());
    }
}

// ---- to mode 2 --------------------------------------------------------------------

TEST_F(CgaConverters, TextScreenToMode2IsPrintedAgainWithoutItsLastRow) {
    ShowBlank(0);
    PutText(0, 0, "AB");
    PutText(0, 2, "\x01");  // a control code prints as a blank
    PutText(0, 3, "C");
    PutText(23, 79, "Y");
    PutText(24, 0, "Z");  // the 25th row is left out
    std::string saved = Save(2);
    std::vector<std::string> rows(24, std::string(80, ' '));
    rows[0].replace(0, 4, "AB C");
    rows[23][79] = 'Y';
    EXPECT_EQ(saved.substr(7), PrintedScreen(2, rows));
}

TEST_F(CgaConverters, Mode1ToMode2LightsSinglePixelsInACheckerboard) {
    ShowBlank(1);
    Draw({{0, 0, 2}, {0, 1, 2}, {1, 0, 3}, {5, 7, 0}, {319, 199, 3}});
    EXPECT_TRUE(
        OnlyThese(SaveAndDecode(2), {{0, 0, 1}, {1, 1, 1}, {2, 0, 1}, {3, 0, 1}, {638, 199, 1}, {639, 199, 1}}));
}

TEST_F(CgaConverters, ClassOneLightsItsSinglePixelThreeTimesInFour) {
    struct Case {
        int16_t mode;
        int colour;  // mode 1: value 1; mode 13: colour 8, L 21, class 1 of width 16
    } cases[] = {{1, 1}, {13, 8}};
    for (const Case& c : cases) {
        ShowBlank(c.mode);
        FillRows(0, 199, 320, c.colour);
        SavedImage saved = SaveAndDecode(2);
        int single = 0, other = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 640; ++x) {
                bool isSingle = (x & 1) == (y & 1);
                (isSingle ? single : other) += saved.at(x, y);
            }
        }
        // 64000 pairs, each lit with chance 3/4: 48000 on average, sd about 110.
        EXPECT_EQ(other, 0) << c.mode;
        EXPECT_NEAR(single, 48000, 800) << c.mode;
    }
}

TEST_F(CgaConverters, Mode11ToMode2SamplesTwoPixelsOfEachBlock) {
    ShowBlank(11);
    Draw({{0, 0, 1},      // top left: lit
          {3, 3, 1},      // bottom right of block (2, 2): lit
          {5, 4, 1},      // top right: not looked at
          {6, 7, 1},      // bottom left: not looked at
          {639, 399, 1},  // the last block on the screen
          {0, 400, 1}});  // below the screen
    EXPECT_TRUE(OnlyThese(SaveAndDecode(2), {{0, 0, 1}, {1, 1, 1}, {319, 199, 1}}));
}

TEST_F(CgaConverters, Mode12ToMode2LightsZeroOneOrTwoPixels) {
    ShowBlank(12);
    // Step width 21: 8 (L 21) and 9 (L 26) class 1, 7 (L 42) class 2, 15 (L 63) class 3
    // drawn as 2, 4 (L 13) class 0.
    Draw({{10, 0, 8},
          {12, 0, 15},
          {11, 0, 15},  // odd column: skipped
          {20, 18, 7},  // 18 / 2.4 is 7.4999997: row 7
          {30, 0, 4},
          {40, 1, 9},  // row 0
          {50, 0, 8},
          {50, 1, 0},        // class 0 draws nothing over what row 0 lit
          {638, 479, 15}});  // row 200, off the screen
    EXPECT_TRUE(OnlyThese(SaveAndDecode(2),
                          {{10, 0, 1}, {12, 0, 1}, {13, 0, 1}, {20, 7, 1}, {21, 7, 1}, {40, 0, 1}, {50, 0, 1}}));
}

TEST_F(CgaConverters, Mode13ToMode2DrawsClassesTwoAndThreeExactly) {
    ShowBlank(13);
    Draw({{0, 0, 7}, {0, 1, 7}, {1, 0, 15}, {2, 0, 4}, {319, 199, 31}});
    EXPECT_TRUE(
        OnlyThese(SaveAndDecode(2), {{0, 0, 1}, {1, 1, 1}, {2, 0, 1}, {3, 0, 1}, {638, 199, 1}, {639, 199, 1}}));
}

TEST_F(CgaConverters, RandomPixelsDifferWithinARunAndRepeatInAFreshOne) {
    auto convert = [this] {
        ShowBlank(13);
        FillRows(0, 199, 320, 8);
        return Save(2);
    };
    std::string first = convert();
    std::string second = convert();
    EXPECT_NE(first, second);
    testing_support::RestartedMachine restarted;  // a new run: the generator starts again
    EXPECT_EQ(convert(), first);
}

}  // namespace
