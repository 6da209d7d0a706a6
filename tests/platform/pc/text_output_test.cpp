// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_fixture.h"
#include "platform/pc/fonts.h"

using namespace pc;
using pc_test::PcTest;

namespace {

uint8_t charAt(int row, int column) { return peek(kCgaSegment, 2 * ((row - 1) * 80 + column - 1)); }
uint8_t attrAt(int row, int column) { return peek(kCgaSegment, 2 * ((row - 1) * 80 + column - 1) + 1); }

TEST_F(PcTest, TextModePrintsCharactersWithTheirAttribute) {
    locate(3, 10);
    setColour(14, 1);
    print("Hi\x01");
    EXPECT_EQ(charAt(3, 10), 'H');
    EXPECT_EQ(charAt(3, 12), 0x01);  // control codes show as their glyphs
    EXPECT_EQ(attrAt(3, 11), 0x1E);
    EXPECT_EQ(cursorRow(), 3);
    EXPECT_EQ(cursorColumn(), 13);
    EXPECT_EQ(textGrid()[2].substr(9, 2), "Hi");
    EXPECT_EQ(textGrid().size(), 25u);
}

TEST_F(PcTest, TheNamedTextColoursAreTheSixteenColoursOfTheAttribute) {
    const int named[] = {TextColour::Black,    TextColour::Blue,         TextColour::Green,      TextColour::Cyan,
                         TextColour::Red,      TextColour::Magenta,      TextColour::Brown,      TextColour::LightGrey,
                         TextColour::DarkGrey, TextColour::LightBlue,    TextColour::LightGreen, TextColour::LightCyan,
                         TextColour::LightRed, TextColour::LightMagenta, TextColour::Yellow,     TextColour::White};
    for (int i = 0; i < 16; ++i) {
        setColour(named[i], TextColour::Blue);
        locate(1, i + 1);
        print("x");
        EXPECT_EQ(attrAt(1, i + 1), 0x10 + i) << i;
    }
}

TEST_F(PcTest, AttributeBitSevenBlinksOrBrightensTheBackground) {
    struct Case {
        int fg, bg;
        uint8_t attribute;
        bool blinking;
    };
    const Case cases[] = {
        {7, 0, 0x07, true},
        {20, 1, 0x94, true},   // 16-31 blink
        {0, 11, 0xB0, false},  // black on light cyan: bright background mode
        {31, 15, 0xFF, false},
    };
    for (const Case& c : cases) {
        setScreenMode(0);
        setColour(c.fg, c.bg);
        print("x");
        EXPECT_EQ(attrAt(1, 1), c.attribute) << c.fg << " on " << c.bg;
        Frame frame;
        captureFrame(frame);
        EXPECT_EQ(frame.blinkEnabled, c.blinking);
    }
    setColour(1, 2);  // bright background mode stays until the next mode switch
    Frame frame;
    captureFrame(frame);
    EXPECT_FALSE(frame.blinkEnabled);
}

TEST_F(PcTest, ColoursOutOfRangeRaiseFiveAndChangeNothing) {
    setColour(4, 2);
    for (auto [fg, bg] : {std::pair{32, 0}, {-2, 0}, {0, 16}, {0, -5}}) setColour(fg, bg);
    EXPECT_EQ(takeErrors(), std::vector<int>(4, 5));
    setColour(-1, 3);  // -1 keeps the foreground
    print("a");
    EXPECT_EQ(attrAt(1, 1), 0x34);

    setScreenMode(13);  // graphics modes clamp large colours, refuse negative ones
    setColour(300, 999);
    setColour(-3);
    EXPECT_EQ(takeErrors(), std::vector<int>{5});
}

TEST_F(PcTest, LocateOutsideTheTextScreenRaisesFive) {
    locate(25, 80);
    for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) locate(row, column);
    EXPECT_EQ(takeErrors(), std::vector<int>(4, 5));
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 80);
    setScreenMode(13);
    locate(1, 41);
    setScreenMode(12);
    locate(30, 80);
    EXPECT_EQ(takeErrors(), std::vector<int>{5});
    EXPECT_EQ(textRows(), 30);
}

TEST_F(PcTest, NumbersHaveASignPlaceAndATrailingBlank) {
    EXPECT_EQ(numberText(5), " 5");
    EXPECT_EQ(numberText(-5), "-5");
    EXPECT_EQ(numberText(0), " 0");
    EXPECT_EQ(numberText(16777216), " 16777216");
    print("Row");
    printNumber(3);
    print("of");
    printNumber(-24);
    EXPECT_EQ(textGrid()[0].substr(0, 13), "Row 3 of-24  ");
    EXPECT_EQ(cursorColumn(), 13);
}

TEST_F(PcTest, ZonesStartEveryFourteenColumns) {
    print("Row 3 of");
    nextZone();
    EXPECT_EQ(cursorColumn(), 15);
    print("ABCDEFGHIJKLMNO");  // runs into the next zone
    nextZone();
    EXPECT_EQ(cursorColumn(), 43);
    locate(2, 15);
    nextZone();  // from a zone's first column to the next one
    EXPECT_EQ(cursorColumn(), 29);
    locate(2, 71);
    nextZone();  // no zone left on the row
    EXPECT_EQ(cursorRow(), 3);
    EXPECT_EQ(cursorColumn(), 1);

    // The blanks are written, so a shorter line overwrites a longer one.
    locate(5, 1);
    print("XXXXXXXXXXXXX");
    locate(5, 1);
    print("Row");
    nextZone();
    EXPECT_EQ(textGrid()[4].substr(0, 14), "Row           ");
}

TEST_F(PcTest, FullRowThenNewLineAddsNoEmptyRow) {
    print(std::string(80, '='));
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorColumn(), 1);
    newLine();
    EXPECT_EQ(cursorRow(), 2);
    newLine();  // a second one does
    EXPECT_EQ(cursorRow(), 3);

    print(std::string(80, '-'));
    locate(4, 1);  // a cursor move forgets the wrap
    newLine();
    EXPECT_EQ(cursorRow(), 5);

    print(std::string(85, 'w'));  // text runs on into the next row
    EXPECT_EQ(cursorRow(), 6);
    EXPECT_EQ(cursorColumn(), 6);
}

TEST_F(PcTest, PrintingBelowTheLastRowScrollsTheScreen) {
    print("top");
    locate(25, 1);
    setColour(7, 1);
    print("bottom");
    newLine();
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(textGrid()[0].substr(0, 3), "   ");
    EXPECT_EQ(textGrid()[23].substr(0, 6), "bottom");
    EXPECT_EQ(textGrid()[24], std::string(80, ' '));
    EXPECT_EQ(attrAt(25, 1), 0x17);  // the new row in the current colours

    // Writing the very last cell scrolls as the cursor moves on.
    locate(25, 80);
    print("!");
    EXPECT_EQ(charAt(24, 80), '!');
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 1);
}

// The pixels of a cell in a graphics mode against a glyph of the font.
void expectGlyph(int x0, int y0, const uint8_t* rows, int height, int fg, int bg) {
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < 8; ++c) {
            int want = (rows[r] & (0x80 >> c)) ? fg : bg;
            ASSERT_EQ(pixel(x0 + c, y0 + r), want) << "glyph pixel " << c << "," << r;
        }
    }
}

TEST_F(PcTest, GraphicsModesDrawGlyphsOfTheirCellSize) {
    struct Case {
        int mode;
        const uint8_t* glyph;
        int height, columns, fg;
    };
    const Case cases[] = {
        {1, kFont8x8['A'], 8, 40, 3},    {2, kFont8x8['A'], 8, 80, 1},    {7, kFont8x8['A'], 8, 40, 15},
        {9, kFont8x14['A'], 14, 80, 15}, {11, kFont8x16['A'], 16, 80, 1}, {12, kFont8x16['A'], 16, 80, 15},
        {13, kFont8x8['A'], 8, 40, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        setScreenMode(c.mode);
        EXPECT_EQ(textColumns(), c.columns);
        locate(2, 3);
        print("A");
        expectGlyph(16, c.height, c.glyph, c.height, c.fg, 0);
        EXPECT_EQ(textGrid()[1].substr(0, 4), "  A ");
    }
}

// Text drawn a cell row at a time leaves the screen as drawing each of its pixels
// would, over a busy picture, in every graphics mode and colour pair.
TEST_F(PcTest, GraphicsTextIsTheSameAsItsPixels) {
    const struct {
        int mode, fg, bg, height;
    } cases[] = {{1, 3, 1, 8},   {2, 1, 0, 8},    {7, 14, 9, 8},   {9, 5, 10, 14},
                 {11, 0, 1, 16}, {12, 13, 6, 16}, {13, 200, 17, 8}};
    auto paint = [] {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 320; ++x) setPixel(x, y, (x * 7 + y * 3) % 256);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        std::string text;
        for (int i = 0; i < 24; ++i) text += static_cast<char>((c.mode * 37 + i * 11) % 256);
        setScreenMode(c.mode);
        paint();
        setColour(c.fg, c.bg);
        locate(2, 3);
        print(text);
        std::vector<int> printed;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 320; ++x) printed.push_back(pixel(x, y));
        }

        setScreenMode(c.mode);
        paint();
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t code = static_cast<uint8_t>(text[i]);
            const uint8_t* rows = c.height == 8 ? kFont8x8[code] : c.height == 14 ? kFont8x14[code] : kFont8x16[code];
            const int x0 = (2 + static_cast<int>(i)) * 8, y0 = c.height;
            for (int r = 0; r < c.height; ++r) {
                for (int k = 0; k < 8; ++k) setPixel(x0 + k, y0 + r, (rows[r] & (0x80 >> k)) ? c.fg : c.bg);
            }
        }
        std::vector<int> drawn;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 320; ++x) drawn.push_back(pixel(x, y));
        }
        EXPECT_TRUE(printed == drawn);
    }
}

TEST_F(PcTest, GraphicsTextUsesTheChosenColoursClamped) {
    setScreenMode(1);
    setColour(9, 2);
    print("\xDB");  // full block: all foreground
    expectGlyph(0, 0, kFont8x8[0xDB], 8, 3, 2);
    print(" ");
    expectGlyph(8, 0, kFont8x8[' '], 8, 3, 2);
}

TEST_F(PcTest, GraphicsTextScrollsPixelsAndGrid) {
    setScreenMode(13);
    setPixel(5, 3, 40);     // in the first text row: scrolls away
    setPixel(100, 12, 41);  // in the second: moves up eight rows
    setPixel(5, 199, 42);   // in the last: moves up, its place cleared
    locate(2, 1);
    print("second");
    locate(25, 40);
    print("!");  // the last cell: the screen scrolls
    EXPECT_EQ(pixel(100, 4), 41);
    EXPECT_EQ(pixel(5, 191), 42);
    EXPECT_EQ(pixel(5, 199), 0);
    EXPECT_EQ(textGrid()[0].substr(0, 6), "second");
    EXPECT_EQ(textGrid()[23].back(), '!');
    EXPECT_EQ(textGrid()[24], std::string(40, ' '));

    setScreenMode(2);  // the interleaved layout scrolls row by row
    setPixel(0, 9, 1);
    setPixel(1, 10, 1);
    locate(25, 80);
    print("x");
    EXPECT_EQ(pixel(0, 1), 1);
    EXPECT_EQ(pixel(1, 2), 1);
}

TEST_F(PcTest, ClearScreenBlanksAndHomesTheCursor) {
    setColour(15, 4);
    print("abc");
    clearScreen();
    EXPECT_EQ(charAt(1, 1), ' ');
    EXPECT_EQ(attrAt(25, 80), 0x4F);
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(cursorColumn(), 1);

    setScreenMode(12);
    setWindow(0, 0, 10, 10);
    print("abc");
    clearScreen();
    EXPECT_EQ(textGrid()[0], std::string(80, ' '));
    EXPECT_EQ(pixel(0, 10), 0);  // the window stays: logical (0, 10) is the top left
    setPixel(0, 10, 3);
    clearWindow();
    EXPECT_EQ(pixel(0, 0), 3);
}

TEST_F(PcTest, ModeSwitchResetsTheTextState) {
    setColour(2, 9);
    locate(10, 10);
    setScreenMode(0);
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(cursorColumn(), 1);
    print("a");
    EXPECT_EQ(attrAt(1, 1), 0x07);
    Frame frame;
    captureFrame(frame);
    EXPECT_TRUE(frame.blinkEnabled);
    setScreenMode(1);
    print("\xDB");
    EXPECT_EQ(pixel(0, 0), 3);  // mode 1 prints in colour 3
}

}  // namespace
