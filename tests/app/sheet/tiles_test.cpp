// SPDX-License-Identifier: MIT
#include "app/sheet/tiles.h"

#include <gtest/gtest.h>

#include "app/sheet/sheet_png.h"
#include "platform/pc/fonts.h"
#include "support/qel_run.h"

namespace {

using sheet::Layout;

// Checks the contact sheet's parts from the arithmetic outward: columns and rows of a layout,
// label drawing and wrapping, colour parsing, and PNG encoding by bands. Each test builds its own
// small input and shares no state with the others. The last one sends pixels through the encoder
// to a temporary file and reads them back, so it compares pictures and not compressed bytes.
TEST(SheetLayout, AcrossMakesTheSheetNearestFourThirds) {
    struct Case {
        size_t count;
        int across;
    } cases[] = {{1, 1}, {2, 2}, {12, 4}, {35, 7}, {1000, 34}};
    for (const Case& c : cases) {
        Layout layout;
        int rows = 0;
        sheet::settleLayout(layout, c.count, rows);
        EXPECT_EQ(layout.across, c.across) << c.count;
        // The rows are what a page of 8192 holds after 8 are taken off, whatever the count: one
        // picture gets the same number as a thousand.
        EXPECT_EQ(rows, (8192 - 8) / layout.cellHeight());
    }
    // One that would be wider than a page is as wide as the page allows.
    Layout wide;
    wide.across = 100;
    wide.maxWidth = 1000;
    int rows = 0;
    sheet::settleLayout(wide, 300, rows);
    // 992 / 168 rounds down to 5, so the 100 columns asked for are cut to 5.
    EXPECT_EQ(wide.across, (1000 - 8) / 168);
}

TEST(SheetLabels, GlyphsAreThePcsOwnAndCutNamesEndInATilde) {
    sheet::RgbImage page{40, 8, std::vector<uint8_t>(40 * 8 * 3, 0)};
    // Six characters against a limit of three: A and é stay, and the tilde takes the third cell.
    // The two bytes of é fill one cell.
    sheet::drawText(page, 0, 0, "A\xC3\xA9LONG", 3, 8, {255, 255, 255});
    auto lit = [&](int x, int y) { return page.rgb[(static_cast<size_t>(y) * 40 + x) * 3] == 255; };
    const uint8_t* glyphs[] = {pc::kFont8x8['A'], pc::kFont8x8[0x82], pc::kFont8x8['~']};  // é is 82h
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The high bit of a glyph row is its leftmost pixel.
                EXPECT_EQ(lit(c * 8 + x, y), (glyphs[c][y] & (0x80 >> x)) != 0) << c << " " << x << "," << y;
            }
        }
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 24; x < 40; ++x) EXPECT_FALSE(lit(x, y));
    }
}

TEST(SheetLabels, ReasonsAreWrappedAtBlanks) {
    // "not a BMP" would be nine characters, so the break falls after "not a"; "BMP file" fits at
    // exactly eight.
    EXPECT_EQ(sheet::wrapText("not a BMP file", 8, 4), (std::vector<std::string>{"not a", "BMP file"}));
    // With no blank to break at, the word is cut at the width, and what the two lines cannot hold
    // (IJ) is dropped.
    EXPECT_EQ(sheet::wrapText("ABCDEFGHIJ", 4, 2), (std::vector<std::string>{"ABCD", "EFGH"}));
    EXPECT_EQ(sheet::wrapText("", 4, 2), std::vector<std::string>{});
}

TEST(SheetColours, NamesAndHexOnly) {
    sheet::Colour c;
    EXPECT_TRUE(sheet::parseColour("#102030", c));
    EXPECT_EQ(c.red, 0x10);
    EXPECT_EQ(c.blue, 0x30);
    EXPECT_TRUE(sheet::parseColour("white", c));
    EXPECT_EQ(c.green, 255);
    for (const char* bad : {"", "#12345", "12345g", "purple", "#1020304"}) EXPECT_FALSE(sheet::parseColour(bad, c));
}

// Bands made on several threads make one file that libpng reads back whole: noise,
// flat runs and a last band shorter than the others.
TEST(SheetPng, BandsJoinIntoOneStream) {
    sheet::RgbImage image{301, 200, std::vector<uint8_t>(301 * 200 * 3)};
    uint32_t seed = 1;
    for (size_t i = 0; i < image.rgb.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        // Half of the bytes is exactly 100 rows: noise above, and below it runs of 997 bytes,
        // longer than a row of 903. The highest run value is 181, so none wraps.
        image.rgb[i] = i < image.rgb.size() / 2 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(i / 997);
    }
    testing_support::TempDir dir;
    for (int threads : {1, 4}) {
        std::vector<uint8_t> bytes = sheet::sheetPngBytes(image, threads);
        ASSERT_FALSE(bytes.empty());
        std::string path = dir / ("sheet" + std::to_string(threads) + ".png");
        testing_support::WriteHostFile(path, bytes);
        testing_support::Image read = testing_support::ReadPng(path);
        ASSERT_EQ(read.width, 301);
        ASSERT_EQ(read.height, 200);
        EXPECT_EQ(read.rgb, image.rgb) << threads;
    }
}

}  // namespace
