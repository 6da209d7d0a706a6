// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "pc_fixture.h"
#include "platform/pc/graphics.h"

using namespace pc;
using pc_test::PcTest;

namespace {

// Every byte of the adapter's memory: the A000h window's plane 0, then the B800h window.
std::vector<uint8_t> VideoBytes() {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 0x10000; ++i) bytes.push_back(peek(kVgaSegment, i));
    for (uint32_t i = 0; i < 0x8000; ++i) bytes.push_back(peek(kCgaSegment, i));
    return bytes;
}

TEST_F(PcTest, ColoursAboveTheHighestDrawTheHighest) {
    struct Case {
        int mode, colour, drawn;
    };
    const Case cases[] = {{1, 4, 3},   {1, 1000, 3},  {2, 2, 1},      {2, 255, 1},   {11, 7, 1},
                          {7, 16, 15}, {12, 300, 15}, {13, 255, 255}, {13, 256, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " colour " << c.colour);
        setScreenMode(c.mode);
        setPixel(4, 4, c.colour);
        EXPECT_EQ(pixel(4, 4), c.drawn);
    }
}

TEST_F(PcTest, PointsOffTheScreenReadMinusOneAndAreNotDrawn) {
    setScreenMode(1);
    for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {INT_MIN, INT_MAX}}) {
        setPixel(x, y, 3);
        EXPECT_EQ(pixel(x, y), -1);
    }
    Frame frame;
    captureFrame(frame);
    for (uint8_t p : frame.pixels) ASSERT_EQ(p, 0);
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(PcTest, NegativeColoursAndTextModeRaiseFive) {
    setScreenMode(13);
    setPixel(0, 0, -1);
    drawLine(0, 0, 5, 5, -2);
    drawBox(0, 0, 5, 5, -1);
    drawFilledBox(0, 0, 5, 5, -1);
    EXPECT_EQ(takeErrors(), std::vector<int>(4, 5));
    EXPECT_EQ(pixel(0, 0), 0);

    setScreenMode(0);
    setPixel(0, 0, 1);
    EXPECT_EQ(pixel(0, 0), -1);
    drawLine(0, 0, 1, 1, 1);
    setWindow(0, 0, 1, 1);
    EXPECT_EQ(copyRect(0, 0, 1, 1).pixels.size(), 0u);
    EXPECT_EQ(takeErrors(), std::vector<int>(5, 5));
    EXPECT_EQ(peek(kCgaSegment, 0), ' ');  // the text screen is untouched
}

TEST_F(PcTest, LinesIncludeBothEndsAndBoxesTheirCorners) {
    setScreenMode(13);
    drawLine(10, 10, 16, 12, 7);
    for (auto [x, y] : {std::pair{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 11}, {15, 12}, {16, 12}}) {
        EXPECT_EQ(pixel(x, y), 7) << x << "," << y;
    }
    EXPECT_EQ(pixel(12, 10), 0);

    drawBox(30, 40, 20, 50, 9);  // corners in any order
    EXPECT_EQ(pixel(20, 40), 9);
    EXPECT_EQ(pixel(30, 50), 9);
    EXPECT_EQ(pixel(25, 40), 9);
    EXPECT_EQ(pixel(20, 45), 9);
    EXPECT_EQ(pixel(25, 45), 0);  // outline only

    drawFilledBox(318, 198, 400, 400, 3);  // clipped at the screen's edge
    EXPECT_EQ(pixel(318, 198), 3);
    EXPECT_EQ(pixel(319, 199), 3);
    EXPECT_EQ(pixel(317, 198), 0);
}

TEST_F(PcTest, FarAwayEndPointsAreClippedNotWalked) {
    setScreenMode(12);
    drawLine(INT_MIN, 100, INT_MAX, 100, 4);  // returns at once, drawn across the screen
    EXPECT_EQ(pixel(0, 100), 4);
    EXPECT_EQ(pixel(639, 100), 4);
    EXPECT_EQ(pixel(0, 99), 0);
    drawLine(INT_MIN, INT_MIN, INT_MIN, INT_MAX, 4);  // entirely off the screen
    drawBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 2);
    drawFilledBox(INT_MIN, 0, INT_MAX, 0, 1);
    EXPECT_EQ(pixel(320, 0), 1);
    EXPECT_TRUE(takeErrors().empty());
}

// Filled boxes that start and end inside, at and across byte boundaries, over a picture
// already there, in the bit-plane layouts, match the same box set pixel by pixel.
TEST_F(PcTest, FilledBoxesMatchTheirPixelsInTheBitPlaneModes) {
    const int spans[][2] = {{0, 0}, {3, 5}, {7, 8}, {8, 15}, {5, 30}, {16, 23}, {630, 700}, {-4, 2}};
    for (int modeNumber : {7, 9, 11, 12}) {
        for (auto [x1, x2] : spans) {
            setScreenMode(modeNumber);
            int colour = modeNumber == 11 ? 1 : 10;
            int width = modeNumber == 7 ? 320 : 640;
            for (int x = 0; x < 40; ++x) setPixel(x, 2, x % 16);  // something to keep
            drawFilledBox(x2, 1, x1, 3, colour);
            for (int x = -1; x < 641; ++x) {
                for (int y = 0; y <= 4; ++y) {
                    int before = y == 2 && x >= 0 && x < 40 ? std::min(x % 16, modeNumber == 11 ? 1 : 15) : 0;
                    bool inside = x >= x1 && x <= x2 && y >= 1 && y <= 3;
                    int expected = x < 0 || x >= width ? -1 : inside ? colour : before;
                    ASSERT_EQ(pixel(x, y), expected)
                        << "mode " << modeNumber << " box " << x1 << ".." << x2 << " at " << x << "," << y;
                }
            }
        }
    }
}

// A window of the whole 640 x 480 screen turned upside down, as a BMP picture is drawn:
// logical row y is screen row 479 - y.
TEST_F(PcTest, UpsideDownWindowMapsRowYToTheRowFromTheBottom) {
    setScreenMode(12);
    setWindow(0, 0, 639, 479);
    setPixel(0, 0, 1);
    setPixel(639, 479, 2);
    setPixel(100, 10, 3);
    clearWindow();
    EXPECT_EQ(pixel(0, 479), 1);
    EXPECT_EQ(pixel(639, 0), 2);
    EXPECT_EQ(pixel(100, 469), 3);

    setWindow(0, 0, 639, 479);
    EXPECT_EQ(pixel(100, 10), 3);
    EXPECT_EQ(pixel(0, -1), -1);  // below the logical bottom: off the screen
    drawLine(0, 5, 3, 5, 6);      // end points mapped
    drawFilledBox(10, 20, 11, 21, 7);
    clearWindow();
    EXPECT_EQ(pixel(3, 474), 6);
    EXPECT_EQ(pixel(10, 458), 7);
    EXPECT_EQ(pixel(11, 459), 7);
}

TEST_F(PcTest, ScalingWindowRoundsToTheNearestPixel) {
    setScreenMode(13);
    // A picture of 640 x 400 logical pixels squeezed onto 320 x 200.
    setWindow(0, 0, 639, 399);
    struct Case {
        int x, y, column, row;
    };
    const Case cases[] = {{0, 399, 0, 0}, {639, 0, 319, 199}, {2, 397, 1, 1}, {320, 200, 160, 99}};
    for (const Case& c : cases) {
        setPixel(c.x, c.y, 9);
        clearWindow();
        EXPECT_EQ(pixel(c.column, c.row), 9) << c.x << "," << c.y;
        setPixel(c.column, c.row, 0);
        setWindow(0, 0, 639, 399);
    }
    // A window that spans nothing is refused.
    setWindow(5, 0, 5, 10);
    setWindow(0, 3, 10, 3);
    EXPECT_EQ(takeErrors(), (std::vector<int>{5, 5}));
}

// Each logical coordinate lands where the window's formula puts it, whether its place
// was remembered or worked out: every coordinate of a few windows, twice over (the second
// pass is answered from what the first remembered), and again after the window changes.
TEST_F(PcTest, WindowPlacesAreTheFormulasForEveryCoordinate) {
    struct Case {
        int mode;
        double left, bottom, right, top;
    };
    const Case cases[] = {
        {13, 0, 0, 639, 479},        {13, 0, 0, 319, 199},    {12, -1, 12, 3000, 2000}, {12, 0, 0, 639, 479},
        {1, 160, 100, 161, 101},     {2, -1e6, -3, 1e6, 7.5}, {9, 639, 349, 0, 0},      {11, 0.25, -0.5, 0.75, 0.5},
        {13, -100000, 5, -99000, 4}, {12, 0, 0, 1e-3, 2e-3},
    };
    auto formula = [](double v, double from, double to, int pixels) {
        double place = std::nearbyint((v - from) * (pixels - 1) / (to - from));
        if (!(place > -1e9)) return -1000000000;
        if (place > 1e9) return 1000000000;
        return static_cast<int>(place);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " window " << c.left << "," << c.bottom << " "
                                        << c.right << "," << c.top);
        setScreenMode(c.mode);
        const int width = c.mode == 1 || c.mode == 13 || c.mode == 7 ? 320 : 640;
        const int height = c.mode == 11 || c.mode == 12 ? 480 : c.mode == 9 ? 350 : 200;
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 2) {
                setWindow(0, 0, 1, 1);
                EXPECT_EQ(windowX(1), width - 1);
            }
            setWindow(c.left, c.bottom, c.right, c.top);
            for (int v = -20000; v <= 20000; ++v) {
                ASSERT_EQ(windowX(v), formula(v, c.left, c.right, width)) << "x " << v;
                ASSERT_EQ(windowY(v), formula(c.top - v, 0, c.top - c.bottom, height)) << "y " << v;
            }
            for (int v : {INT_MIN, INT_MIN + 1, -1000000, 1000000, INT_MAX}) {
                ASSERT_EQ(windowX(v), formula(v, c.left, c.right, width)) << "x " << v;
                ASSERT_EQ(windowY(v), formula(c.top - v, 0, c.top - c.bottom, height)) << "y " << v;
            }
        }
    }
    clearWindow();
    EXPECT_EQ(windowX(-7), -7);
    EXPECT_EQ(windowY(12345), 12345);
}

// A rectangle put back row by row leaves the video memory as the same pixels set one at
// a time: every graphics mode, colours above the highest, a rectangle over every edge.
TEST_F(PcTest, PutRectangleIsTheSameMemoryAsItsPoints) {
    PixelBlock block;
    block.width = 677;
    block.height = 503;
    block.pixels.resize(static_cast<size_t>(block.width) * block.height);
    // Every other row of 16 colours only, which the planar modes store a byte at a time.
    for (size_t i = 0; i < block.pixels.size(); ++i) {
        auto value = static_cast<uint8_t>((i * 37) ^ (i >> 5));
        block.pixels[i] = (i / static_cast<size_t>(block.width)) % 2 == 0 ? value & 15 : value;
    }
    for (int mode : {1, 2, 7, 9, 11, 12, 13}) {
        for (auto [x, y] : {std::pair{0, 0}, {-19, -7}, {5, 3}}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << x << "," << y);
            setScreenMode(mode);
            for (int r = 0; r < block.height; ++r)
                for (int c = 0; c < block.width; ++c)
                    setPixel(x + c, y + r, block.pixels[static_cast<size_t>(r) * block.width + c]);
            std::vector<uint8_t> points;
            for (uint32_t i = 0; i < 0x10000; ++i) points.push_back(peek(kVgaSegment, i));
            for (uint32_t i = 0; i < 0x8000; ++i) points.push_back(peek(kCgaSegment, i));
            Frame byPoints;
            captureFrame(byPoints);
            setScreenMode(mode);
            putRect(x, y, block);
            Frame byRows;
            captureFrame(byRows);
            EXPECT_TRUE(byRows.pixels == byPoints.pixels);
            std::vector<uint8_t> rows;
            for (uint32_t i = 0; i < 0x10000; ++i) rows.push_back(peek(kVgaSegment, i));
            for (uint32_t i = 0; i < 0x8000; ++i) rows.push_back(peek(kCgaSegment, i));
            EXPECT_TRUE(rows == points);
        }
    }
    EXPECT_TRUE(takeErrors().empty());
}

// Rows of packed two-colour pixels go to and come from the one-bit modes as putRect and
// copyRect move their pixels, through an upside-down window as a BMP is drawn; where the
// screen does not hold them as bytes, nothing is done.
TEST_F(PcTest, BitRowsAreTheSameMemoryAsTheirPixels) {
    std::vector<uint8_t> bits(80);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 37 + 11);
    PixelBlock line;
    line.height = 1;
    for (uint8_t byte : bits)
        for (int k = 7; k >= 0; --k) line.pixels.push_back((byte >> k) & 1);
    struct Row {
        int x, y, count;
    };
    for (int modeNumber : {2, 11}) {
        const int height = modeNumber == 2 ? 200 : 480;
        for (Row row : {Row{0, 0, 640}, Row{0, height - 1, 640}, Row{8, 7, 16}, Row{320, 3, 320}}) {
            SCOPED_TRACE(testing::Message() << "mode " << modeNumber << " at " << row.x << "," << row.y);
            setScreenMode(modeNumber);
            for (int x = 0; x < 640; ++x) setPixel(x, x % height, x % 2);  // neighbours to keep
            setWindow(0, 0, 639, height - 1);
            line.width = row.count;
            putRect(row.x, row.y, line);
            std::vector<uint8_t> byPixels = VideoBytes();
            PixelBlock read = copyRect(row.x, row.y, row.x + row.count - 1, row.y);

            setScreenMode(modeNumber);
            for (int x = 0; x < 640; ++x) setPixel(x, x % height, x % 2);
            setWindow(0, 0, 639, height - 1);
            ASSERT_TRUE(putBitRow(row.x, row.y, bits.data(), row.count));
            EXPECT_TRUE(VideoBytes() == byPixels);
            std::vector<uint8_t> packed(static_cast<size_t>(row.count) / 8);
            ASSERT_TRUE(copyBitRow(row.x, row.y, packed.data(), row.count));
            for (int i = 0; i < row.count; ++i) {
                ASSERT_EQ((packed[static_cast<size_t>(i) / 8] >> (7 - i % 8)) & 1, read.pixels[static_cast<size_t>(i)])
                    << i;
            }
        }
        // Not from a whole byte, not whole bytes, off the screen: left to the caller.
        for (Row row : {Row{4, 0, 16}, Row{0, 0, 12}, Row{632, 0, 16}, Row{0, -1, 8}, Row{0, height, 8}}) {
            std::vector<uint8_t> before = VideoBytes(), packed(4);
            EXPECT_FALSE(putBitRow(row.x, row.y, bits.data(), row.count)) << row.x << "," << row.y;
            EXPECT_FALSE(copyBitRow(row.x, row.y, packed.data(), row.count)) << row.x << "," << row.y;
            EXPECT_TRUE(VideoBytes() == before);
        }
        clearWindow();
    }
    for (int modeNumber : {1, 9, 12, 13}) {
        setScreenMode(modeNumber);
        EXPECT_FALSE(putBitRow(0, 0, bits.data(), 8)) << modeNumber;
        EXPECT_FALSE(copyBitRow(0, 0, bits.data(), 8)) << modeNumber;
    }
    setScreenMode(0);
    EXPECT_FALSE(putBitRow(0, 0, bits.data(), 8));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(PcTest, NibbleRowsAreTheSameMemoryAsTheirPixels) {
    std::vector<uint8_t> nibbles(320);
    for (size_t i = 0; i < nibbles.size(); ++i) nibbles[i] = static_cast<uint8_t>(i * 73 + 5);
    PixelBlock line;
    line.height = 1;
    for (uint8_t byte : nibbles) line.pixels.insert(line.pixels.end(), {uint8_t(byte >> 4), uint8_t(byte & 15)});
    struct Row {
        int x, y, count;
    };
    for (int modeNumber : {7, 9, 12}) {
        setScreenMode(modeNumber);
        const int width = pixel(639, 0) < 0 ? 320 : 640, height = pixel(0, 479) >= 0   ? 480
                                                                  : pixel(0, 349) >= 0 ? 350
                                                                                       : 200;
        for (Row row : {Row{0, 0, width}, Row{0, height - 1, width}, Row{8, 7, 16}, Row{160, 3, 144}}) {
            SCOPED_TRACE(testing::Message() << "mode " << modeNumber << " at " << row.x << "," << row.y);
            auto busy = [&] {
                setScreenMode(modeNumber);
                for (int x = 0; x < width; ++x) setPixel(x, x % height, x % 16);  // neighbours to keep
                setWindow(0, 0, width - 1, height - 1);
            };
            busy();
            line.width = row.count;
            putRect(row.x, row.y, line);
            std::vector<uint8_t> byPixels = VideoBytes();
            // The neighbours' row read back as copyRect reads it, packed.
            PixelBlock read = copyRect(0, (row.y + 1) % height, width - 1, (row.y + 1) % height);
            busy();
            ASSERT_TRUE(putNibbleRow(row.x, row.y, nibbles.data(), row.count));
            EXPECT_TRUE(VideoBytes() == byPixels);
            std::vector<uint8_t> packed(static_cast<size_t>(width) / 2);
            ASSERT_TRUE(copyNibbleRow(row.x, row.y, packed.data(), row.count));
            EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + row.count / 2, nibbles.begin()));
            ASSERT_TRUE(copyNibbleRow(0, (row.y + 1) % height, packed.data(), width));
            for (int i = 0; i < width; ++i) {
                ASSERT_EQ((packed[static_cast<size_t>(i) / 2] >> (i % 2 == 0 ? 4 : 0)) & 15,
                          read.pixels[static_cast<size_t>(i)])
                    << i;
            }
        }
        // Not from a whole byte, not whole bytes, off the screen: left to the caller.
        for (Row row : {Row{4, 0, 16}, Row{0, 0, 12}, Row{width - 8, 0, 16}, Row{0, -1, 8}, Row{0, height, 8}}) {
            std::vector<uint8_t> before = VideoBytes(), packed(8);
            EXPECT_FALSE(putNibbleRow(row.x, row.y, nibbles.data(), row.count)) << row.x << "," << row.y;
            EXPECT_FALSE(copyNibbleRow(row.x, row.y, packed.data(), row.count)) << row.x << "," << row.y;
            EXPECT_TRUE(VideoBytes() == before);
        }
        clearWindow();
    }
    for (int modeNumber : {1, 2, 11, 13, 0}) {
        setScreenMode(modeNumber);
        EXPECT_FALSE(putNibbleRow(0, 0, nibbles.data(), 8)) << modeNumber;
        EXPECT_FALSE(copyNibbleRow(0, 0, nibbles.data(), 8)) << modeNumber;
    }
    EXPECT_TRUE(takeErrors().empty());
}

// Short rows put over a busy screen, starting at every place within a byte and ending at
// every other: the pixels around them, in the same bytes, stay as they were.
TEST_F(PcTest, ShortRowsKeepTheirNeighboursInTheSharedBytes) {
    auto background = [] {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) setPixel(x, y, (x * 7 + y * 3) % 5);
    };
    for (int mode : {1, 2, 11, 12}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        std::vector<PixelBlock> rows;
        for (int start = 0; start < 9; ++start) {
            for (int length = 1; length <= 19; ++length) {
                PixelBlock row;
                row.width = length;
                row.height = 1;
                // Every colour of 16, and one above them now and then.
                for (int i = 0; i < length; ++i) row.pixels.push_back(static_cast<uint8_t>((i * 7 + start * 3) % 17));
                rows.push_back(row);
            }
        }
        setScreenMode(mode);
        background();
        for (size_t r = 0; r < rows.size(); ++r) {
            const int y = static_cast<int>(r % 40), x = static_cast<int>(r / 19 % 9 + 40 * (r & 1));
            for (int i = 0; i < rows[r].width; ++i) setPixel(x + i, y, rows[r].pixels[static_cast<size_t>(i)]);
        }
        std::vector<uint8_t> points = VideoBytes();
        setScreenMode(mode);
        background();
        for (size_t r = 0; r < rows.size(); ++r) {
            putRect(static_cast<int>(r / 19 % 9 + 40 * (r & 1)), static_cast<int>(r % 40), rows[r]);
        }
        EXPECT_TRUE(VideoBytes() == points);
        // Read back the same way: rows from every place within a byte, of every length.
        for (int start = 0; start < 9; ++start) {
            for (int length = 1; length <= 19; ++length) {
                PixelBlock read = copyRect(start, start + length, start + length - 1, start + length);
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ(read.pixels[static_cast<size_t>(i)], pixel(start + i, start + length));
            }
        }
    }
    EXPECT_TRUE(takeErrors().empty());
}

// A row of logical points through windows that stretch, squeeze, turn over and reach
// past the screen leaves the video memory as its boxes drawn one at a time would.
TEST_F(PcTest, LogicalRowsAreTheSameMemoryAsTheirBoxes) {
    struct Window {
        double left, bottom, right, top;
    };
    const Window windows[] = {{0, 0, 639, 479}, {0, 0, 99, 59}, {-20, 10, 700, 300}, {300, 0, 0, 150}, {0, 90, 40, 0}};
    std::vector<uint8_t> colours(700);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = static_cast<uint8_t>(i / 3 % 7 == 0 ? 300 % 256 : (i * i / 5) % 19);
    for (int mode : {1, 11, 12, 13}) {
        for (const Window& w : windows) {
            for (int dy : {0, 1, -1}) {
                for (bool toNext : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << mode << " window " << w.left << "," << w.bottom << "," << w.right << ","
                                 << w.top << " dy " << dy << " to next " << toNext);
                    auto draw = [&](bool byRows) {
                        setScreenMode(mode);
                        for (int x = 0; x < 640; ++x) setPixel(x, x % 400, x % 5 + 1);  // kept between the boxes
                        setWindow(w.left, w.bottom, w.right, w.top);
                        for (int y = -3; y < 130; y += 3) {
                            const int x = y % 11 - 25, count = 40 + y * 5;
                            if (byRows) {
                                drawLogicalRow(x, y, y + dy, colours.data() + y % 7 + 3, count, toNext);
                                continue;
                            }
                            for (int i = 0; i < count; ++i)
                                drawFilledBox(x + i, y, toNext ? x + i + 1 : x + i, y + dy,
                                              colours[static_cast<size_t>(y % 7 + 3 + i)]);
                        }
                        clearWindow();
                        return VideoBytes();
                    };
                    EXPECT_TRUE(draw(true) == draw(false));
                }
            }
        }
    }
    EXPECT_TRUE(takeErrors().empty());
}

// A filled box leaves the video memory as its points set one at a time would: boxes
// within one byte, across bytes, over the edges and beyond them, in every graphics mode.
TEST_F(PcTest, FilledBoxIsTheSameMemoryAsItsPoints) {
    struct Box {
        int x1, y1, x2, y2, colour;
    };
    const Box boxes[] = {{3, 2, 5, 4, 9},         {0, 0, 7, 0, 1},      {6, 10, 17, 12, 14}, {-30, -4, 700, 3, 5},
                         {615, 470, 900, 600, 3}, {12, 40, 12, 90, 15}, {20, 20, 9, 5, 0},   {8, 100, 15, 101, 300}};
    for (int mode : {1, 2, 7, 9, 11, 12, 13}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        setScreenMode(mode);
        for (int x = 0; x < 640; ++x) setPixel(x, x % 480, x % 7);  // something to keep around the boxes
        for (const Box& b : boxes) {
            for (int y = std::min(b.y1, b.y2); y <= std::max(b.y1, b.y2); ++y)
                for (int x = std::min(b.x1, b.x2); x <= std::max(b.x1, b.x2); ++x) setPixel(x, y, b.colour);
        }
        std::vector<uint8_t> points = VideoBytes();
        setScreenMode(mode);
        for (int x = 0; x < 640; ++x) setPixel(x, x % 480, x % 7);
        for (const Box& b : boxes) drawFilledBox(b.x1, b.y1, b.x2, b.y2, b.colour);
        EXPECT_TRUE(VideoBytes() == points);
    }
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(PcTest, CopiedRectanglesPutBackClippedAtTheEdges) {
    setScreenMode(13);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) setPixel(x, y, 10 * y + x + 1);
    }
    PixelBlock block = copyRect(3, 2, 0, 0);  // corners in any order
    ASSERT_EQ(block.width, 4);
    ASSERT_EQ(block.height, 3);
    EXPECT_EQ(block.pixels[0], 1);
    EXPECT_EQ(block.pixels[11], 24);

    putRect(100, 50, block);
    EXPECT_EQ(pixel(100, 50), 1);
    EXPECT_EQ(pixel(103, 52), 24);
    putRect(318, 198, block);  // only the top-left 2 x 2 lands
    EXPECT_EQ(pixel(318, 198), 1);
    EXPECT_EQ(pixel(319, 199), 12);
    putRect(-2, -1, block);
    EXPECT_EQ(pixel(0, 0), 13);

    PixelBlock edge = copyRect(318, 198, 321, 199);  // off the screen copies as 0
    EXPECT_EQ(edge.pixels[2], 0);
    EXPECT_EQ(edge.pixels[1], 2);

    PixelBlock broken{4, 4, {1, 2}};
    putRect(0, 0, broken);
    EXPECT_EQ(takeErrors(), std::vector<int>{5});
}

TEST_F(PcTest, PutRectClampsColoursToTheMode) {
    setScreenMode(1);
    putRect(0, 0, PixelBlock{2, 1, {2, 200}});
    EXPECT_EQ(pixel(0, 0), 2);
    EXPECT_EQ(pixel(1, 0), 3);
}

}  // namespace
