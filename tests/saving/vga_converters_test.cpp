// SPDX-License-Identifier: MIT
// Pictures of every screen mode saved as V11 and V13: the 2 x 2 dither cells, the 2.4
// row factor, the scaling onto 320 x 200 and its three colour rules.
#include "saving/vga_converters.h"

#include <gtest/gtest.h>

#include "platform/frontend.h"
#include "saving/conversion_fixture.h"

namespace {

using conversion_test::Dot;
using conversion_test::OnlyThese;
using conversion_test::SavedImage;

class VgaConverters : public conversion_test::ConversionTest {
protected:
    // Every pixel of a 320 x 200 image at `base` but the listed ones.
    static std::vector<Dot> Everywhere(int base, std::vector<Dot> dots) {
        std::vector<Dot> all;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) all.push_back({x, y, base});
        all.insert(all.end(), dots.begin(), dots.end());  // later entries win
        return all;
    }
};

// The full cell (all four pixels) at (x, y).
std::vector<Dot> FullCell(int x, int y) { return {{x, y, 1}, {x + 1, y, 1}, {x, y + 1, 1}, {x + 1, y + 1, 1}}; }

std::vector<Dot> Join(std::initializer_list<std::vector<Dot>> parts) {
    std::vector<Dot> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// ---- to mode 11 -------------------------------------------------------------------

TEST_F(VgaConverters, TextScreenToMode11IsPrintedAgainWithAllItsRows) {
    ShowBlank(0);
    PutText(0, 0, "TOP");
    PutText(1, 5, "\x1B");  // escape: printed as a blank
    PutText(1, 6, "x");
    PutText(24, 79, "\xDB");  // the last cell: mode 11 has 30 rows and does not scroll
    std::string saved = Save(11);
    pc::setScreenMode(11);
    std::string rows(2000, ' ');
    rows.replace(0, 3, "TOP");
    rows[80 + 6] = 'x';
    rows[1999] = '\xDB';
    pc::print(rows);
    EXPECT_EQ(saved.substr(7), Memory(pc::kVgaSegment, 38400));
}

TEST_F(VgaConverters, Mode1ToMode11DrawsTheCellOfEachValue) {
    ShowBlank(1);
    Draw({{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {319, 199, 3}, {100, 100, 0}});
    // Cells at (2x, y x 2.4 rounded): rows 1 and 2 go to 2 and 5, row 199 to 478.
    EXPECT_TRUE(OnlyThese(SaveAndDecode(11), {{0, 0, 1},
                                              {2, 2, 1},
                                              {3, 3, 1},
                                              {4, 5, 1},
                                              {5, 5, 1},
                                              {5, 6, 1},
                                              {638, 478, 1},
                                              {639, 478, 1},
                                              {639, 479, 1}}));
}

TEST_F(VgaConverters, StretchedRowsLeaveTwoDarkRowsInEveryTwelve) {
    struct Case {
        int16_t mode;
        int width, colour;
        std::vector<int> litPerRow;  // target rows 0 to 11, then repeating
    } cases[] = {
        // Value 3 lights both pixels of a cell's top row and the right one below it.
        {1, 320, 3, {640, 320, 640, 320, 0, 640, 320, 640, 320, 0, 640, 320}},
        // A lit source pixel lights its column on both rows.
        {2, 640, 1, {640, 640, 640, 640, 0, 640, 640, 640, 640, 0, 640, 640}},
    };
    for (const Case& c : cases) {
        ShowBlank(c.mode);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < c.width; ++x) pc::setPixel(x, y, c.colour);
        SavedImage saved = SaveAndDecode(11);
        for (int row = 0; row < 480; ++row) {
            int lit = 0;
            for (int x = 0; x < 640; ++x) lit += saved.at(x, row);
            ASSERT_EQ(lit, c.litPerRow[row % 12]) << "mode " << c.mode << " row " << row;
        }
    }
}

TEST_F(VgaConverters, Mode2ToMode11DrawsEachRowTwice) {
    ShowBlank(2);
    Draw({{0, 0, 1}, {7, 1, 1}, {100, 2, 1}, {639, 199, 1}});
    EXPECT_TRUE(OnlyThese(
        SaveAndDecode(11),
        {{0, 0, 1}, {0, 1, 1}, {7, 2, 1}, {7, 3, 1}, {100, 5, 1}, {100, 6, 1}, {639, 478, 1}, {639, 479, 1}}));
}

TEST_F(VgaConverters, Modes9And12ToMode11ReplaceEachBlockByTheCellOfItsTopLeftPixel) {
    // Step width 13: 15 (L 63) class 4, 7 (L 42) class 3, 9 (L 26) class 2, 8 (L 21)
    // and 4 (L 13) class 1, 1 (L 5) class 0.
    for (int16_t mode : std::initializer_list<int16_t>{9, 12}) {
        ShowBlank(mode);
        int bottom = mode == 9 ? 348 : 478;
        Draw({{0, 0, 15},
              {2, 0, 8},
              {4, 0, 9},
              {6, 0, 7},
              {12, 0, 4},
              {14, 0, 1},
              {9, 0, 15},
              {10, 1, 15},  // an odd column or row is not looked at
              {638, bottom, 15}});
        EXPECT_TRUE(OnlyThese(SaveAndDecode(11), Join({FullCell(0, 0),
                                                       {{2, 0, 1}},
                                                       {{4, 0, 1}, {5, 1, 1}},
                                                       {{6, 0, 1}, {7, 0, 1}, {7, 1, 1}},
                                                       {{12, 0, 1}},
                                                       FullCell(638, bottom)})))
            << "mode " << mode;
    }
}

TEST_F(VgaConverters, Mode13ToMode11MakesEveryPixelACell) {
    ShowBlank(13);
    Draw({{0, 0, 15}, {1, 0, 8}, {5, 5, 0}, {319, 199, 31}});
    EXPECT_TRUE(OnlyThese(SaveAndDecode(11), Join({FullCell(0, 0), {{2, 0, 1}}, FullCell(638, 398)})));
}

// ---- to mode 13 -------------------------------------------------------------------

TEST_F(VgaConverters, TextScreenToMode13IsRefusedAfterAKey) {
    ShowBlank(0);
    PutText(0, 0, "HELLO");
    pc::pushKey({'x', 0});
    std::string saved = Save(13);
    EXPECT_FALSE(pc::keyWaiting());  // the refusal waited for it
    pc::setScreenMode(13);
    pc::print("Converting mode 0 to mode 13 not possible");  // 41 characters: wraps
    EXPECT_EQ(saved.substr(7), Memory(pc::kVgaSegment, 64000));
    EXPECT_FALSE(PixelFileExists());
}

TEST_F(VgaConverters, GreyPicturesLandOnTheGreyScale) {
    struct Case {
        int16_t mode;
        std::vector<Dot> dots;
        std::vector<Dot> expected;  // over a screen of colour 16
    } cases[] = {
        // The levels 0 to maxColour spread over the ramp 16 to 31: 16 + value x 15 / maxColour.
        {1, {{0, 0, 3}, {319, 199, 1}}, {{0, 0, 31}, {319, 199, 21}}},
        // Column x x 319 / 639: source columns 0 and 1 land on 0, and the last stays.
        {2, {{1, 0, 1}, {0, 5, 1}, {639, 199, 1}}, {{0, 0, 31}, {319, 199, 31}}},
        {11, {{639, 479, 1}, {320, 240, 1}, {321, 241, 1}}, {{319, 199, 31}, {160, 100, 31}}},
    };
    for (const Case& c : cases) {
        ShowBlank(c.mode);
        Draw(c.dots);
        EXPECT_TRUE(OnlyThese(SaveAndDecode(13), Everywhere(16, c.expected))) << "mode " << c.mode;
    }
}

TEST_F(VgaConverters, SixteenGreyLevelsKeepTheirLevel) {
    ShowBlank(12);
    for (int i = 0; i < 16; ++i) SetEntry(i, int16_t(i * 4), int16_t(i * 4), int16_t(i * 4));
    state.picture.monochrome = 1;
    // (1, 1) is the last of the pixels that land on (0, 0).
    Draw({{639, 479, 9}, {1, 1, 15}});
    EXPECT_TRUE(OnlyThese(SaveAndDecode(13), Everywhere(16, {{319, 199, 25}, {0, 0, 31}})));
}

TEST_F(VgaConverters, AnOwnPaletteMovesOntoTheNearestDefaultColours) {
    ShowBlank(12);
    state.picture.newPalette = 1;
    SetEntry(5, 63, 0, 0);
    SetEntry(6, 0, 63, 63);  // code 60: default colour 52
    Draw({{639, 479, 5}, {1, 1, 6}});
    EXPECT_TRUE(OnlyThese(SaveAndDecode(13), {{319, 199, 40}, {0, 0, 52}}));
}

TEST_F(VgaConverters, ADefaultPalettePictureKeepsItsColourIndices) {
    ShowBlank(9);
    // y x 199 / 349: rows 175 and 176 land on 100, and 176 is drawn last; so is 321.
    Draw({{639, 349, 14}, {321, 176, 12}, {320, 175, 5}});
    EXPECT_TRUE(OnlyThese(SaveAndDecode(13), {{319, 199, 14}, {160, 100, 12}}));
}

TEST_F(VgaConverters, ASmallRectangleIsStretchedWithGaps) {
    ShowBlank(12);
    PictureState& pic = state.picture;
    pic.minX = 100, pic.maxX = 109, pic.minY = 50, pic.maxY = 54;
    // Columns (x - 100) x 319 / 9, rows (y - 50) x 49.75: row 52 gives exactly 99.5,
    // rounded to the even 100.
    Draw({{100, 50, 15}, {101, 50, 14}, {102, 52, 10}, {109, 54, 12}, {99, 50, 9}, {110, 54, 9}});
    EXPECT_TRUE(OnlyThese(SaveAndDecode(13), {{0, 0, 15}, {35, 0, 14}, {71, 100, 10}, {319, 199, 12}}));
}

TEST_F(VgaConverters, AOnePixelWideOrHighRectangleStaysOnTheFirstColumnOrRow) {
    struct Case {
        int16_t minX, maxX, minY, maxY;
        std::vector<Dot> dots, expected;
    } cases[] = {
        // One column: rows y x 199 / 479, the last of those landing on a row staying.
        {200, 200, 0, 479, {{200, 1, 15}, {200, 479, 14}}, {{0, 0, 15}, {0, 199, 14}}},
        // One row: columns x x 319 / 639.
        {0, 639, 300, 300, {{1, 300, 13}, {639, 300, 14}}, {{0, 0, 13}, {319, 0, 14}}},
        {200, 200, 300, 300, {{200, 300, 7}}, {{0, 0, 7}}},
    };
    for (const Case& c : cases) {
        ShowBlank(12);
        Draw(c.dots);
        PictureState& pic = state.picture;
        pic.minX = c.minX, pic.maxX = c.maxX, pic.minY = c.minY, pic.maxY = c.maxY;
        EXPECT_TRUE(OnlyThese(SaveAndDecode(13), c.expected))
            << c.minX << ".." << c.maxX << " x " << c.minY << ".." << c.maxY;
        EXPECT_TRUE(takeErrors().empty());
    }
}

TEST_F(VgaConverters, PointsOutsideTheScreenDrawNothing) {
    // A rectangle wider than the screen, as auto scale leaves it: its points off the
    // screen read -1 and leave their target pixels dark, even where the picture's colour 0
    // is not dark.
    ShowBlank(12);
    PictureState& pic = state.picture;
    pic.newPalette = 1;
    SetEntry(0, 63, 0, 0);  // colour 0 is red: default colour 40
    pic.minX = -100, pic.maxX = 739;
    SavedImage saved = SaveAndDecode(13);
    // Screen columns 0 and 639 land on (x + 100) x 319 / 839 = 38 and 281.
    for (int y : {0, 100, 199}) {
        EXPECT_EQ(saved.at(37, y), 0);
        EXPECT_EQ(saved.at(38, y), 40);
        EXPECT_EQ(saved.at(281, y), 40);
        EXPECT_EQ(saved.at(282, y), 0);
    }
    EXPECT_EQ(saved.count(40), (281 - 38 + 1) * 200);
}

}  // namespace
