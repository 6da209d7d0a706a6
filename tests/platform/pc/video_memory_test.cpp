// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "pc_fixture.h"

using namespace pc;
using pc_test::PcTest;

namespace {

struct PixelCase {
    int mode;
    int x, y, colour;
    uint16_t segment;
    uint32_t offset;  // of the byte holding the pixel (plane 0 for A000h)
    uint8_t byte;     // that byte afterwards, from a cleared screen
};

// One pixel in each layout: where it lands and which bits it sets.
const PixelCase kPixels[] = {
    {1, 0, 0, 3, kCgaSegment, 0, 0xC0},           // leftmost pixel in the high bits
    {1, 5, 1, 2, kCgaSegment, 0x2000 + 1, 0x20},  // odd rows in the second bank
    {1, 319, 199, 1, kCgaSegment, 0x2000 + 99 * 80 + 79, 0x01},
    {2, 9, 2, 1, kCgaSegment, 80 + 1, 0x40},
    {2, 639, 199, 1, kCgaSegment, 0x2000 + 99 * 80 + 79, 0x01},
    {7, 8, 1, 1, kVgaSegment, 40 + 1, 0x80},  // 40 bytes a row
    {8, 7, 1, 5, kVgaSegment, 80 + 0, 0x01},
    {9, 639, 349, 15, kVgaSegment, 349 * 80 + 79, 0x01},
    {12, 3, 479, 9, kVgaSegment, 479 * 80, 0x10},
    {11, 10, 3, 1, kVgaSegment, 3 * 80 + 1, 0x20},
    {13, 17, 2, 200, kVgaSegment, 2 * 320 + 17, 200},
};

TEST_F(PcTest, PixelLandsInTheModesLayoutAndReadsBack) {
    for (const PixelCase& c : kPixels) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " (" << c.x << "," << c.y << ")");
        setScreenMode(c.mode);
        setPixel(c.x, c.y, c.colour);
        EXPECT_EQ(peek(c.segment, c.offset), c.byte);
        EXPECT_EQ(pixel(c.x, c.y), c.colour);
        // The neighbours are untouched.
        if (c.x > 0) {
            EXPECT_EQ(pixel(c.x - 1, c.y), 0);
        }
        if (c.x < 319) {
            EXPECT_EQ(pixel(c.x + 1, c.y), 0);
        }
    }
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(PcTest, PlanarPixelSetsOneBitInEachPlaneOfItsColour) {
    setScreenMode(12);
    setPixel(0, 0, 0b1010);
    // Reading plane by plane needs a look through the frame: peek gives plane 0 only.
    Frame frame;
    captureFrame(frame);
    EXPECT_EQ(frame.pixels[0], 10);
    EXPECT_EQ(peek(kVgaSegment, 0), 0);  // plane 0 bit clear
    setPixel(0, 0, 0b0101);
    EXPECT_EQ(peek(kVgaSegment, 0), 0x80);
    EXPECT_EQ(pixel(0, 0), 5);
}

TEST_F(PcTest, PokedBytesReadBackAsPixels) {
    setScreenMode(1);
    poke(kCgaSegment, 0x2000, 0b11100100);  // row 1: colours 3, 2, 1, 0
    EXPECT_EQ(pixel(0, 1), 3);
    EXPECT_EQ(pixel(1, 1), 2);
    EXPECT_EQ(pixel(2, 1), 1);
    EXPECT_EQ(pixel(3, 1), 0);

    setScreenMode(2);
    poke(kCgaSegment, 80, 0x81);  // row 2
    EXPECT_EQ(pixel(0, 2), 1);
    EXPECT_EQ(pixel(6, 2), 0);
    EXPECT_EQ(pixel(7, 2), 1);

    setScreenMode(11);
    poke(kVgaSegment, 38399, 0x01);
    EXPECT_EQ(pixel(639, 479), 1);

    setScreenMode(13);
    poke(kVgaSegment, 63999, 77);
    EXPECT_EQ(pixel(319, 199), 77);
}

TEST_F(PcTest, MapMaskChoosesThePlanesAByteGoesTo) {
    setScreenMode(9);
    outPort(0x3C4, 2);
    outPort(0x3C5, 8);
    poke(kVgaSegment, 0, 0xF0);
    outPort(0x3C5, 1);
    poke(kVgaSegment, 0, 0x3C);
    EXPECT_EQ(pixel(0, 0), 8);
    EXPECT_EQ(pixel(2, 0), 9);
    EXPECT_EQ(pixel(4, 0), 1);
    EXPECT_EQ(pixel(7, 0), 0);
    // Plane 3 kept its byte when plane 0 was written.
    outPort(0x3C5, 0x0F);
    poke(kVgaSegment, 1, 0xFF);
    EXPECT_EQ(pixel(8, 0), 15);
    // A mode switch enables all four planes again.
    outPort(0x3C5, 2);
    setScreenMode(12);
    poke(kVgaSegment, 0, 0x80);
    EXPECT_EQ(pixel(0, 0), 15);
}

TEST_F(PcTest, MapMaskNeedsIndexTwo) {
    setScreenMode(12);
    outPort(0x3C4, 1);
    outPort(0x3C5, 4);  // another sequencer register: no effect on writes
    poke(kVgaSegment, 0, 0x80);
    EXPECT_EQ(pixel(0, 0), 15);
}

TEST_F(PcTest, AccessOutsideTheEmulatedMemoryIsHarmless) {
    setScreenMode(13);
    poke(kCgaSegment, 0x8000, 1);
    poke(kVgaSegment, 0x10000, 1);
    poke(0xB000, 0, 1);
    poke(0x0040, 0x17, 1);
    EXPECT_EQ(peek(kCgaSegment, 0x8000), 0);
    EXPECT_EQ(peek(kVgaSegment, 0xFFFFFFFF), 0);
    EXPECT_EQ(peek(0xB000, 0), 0);
    // The last byte of each window is real memory.
    poke(kCgaSegment, 0x7FFF, 9);
    poke(kVgaSegment, 0xFFFF, 9);
    EXPECT_EQ(peek(kCgaSegment, 0x7FFF), 9);
    EXPECT_EQ(peek(kVgaSegment, 0xFFFF), 9);
}

TEST_F(PcTest, ModeSwitchClearsMemoryAndRefusesUnknownModes) {
    setScreenMode(13);
    setPixel(1, 1, 5);
    setScreenMode(13);
    EXPECT_EQ(pixel(1, 1), 0);
    for (int bad : {-1, 3, 4, 10, 14, 256}) setScreenMode(bad);
    EXPECT_EQ(takeErrors(), std::vector<int>(6, 5));
    EXPECT_EQ(screenMode(), 13);

    // Whatever drew on the planes is gone after a switch, through any mode between:
    // the last pixel of each mode, and a byte written past every mode's rows.
    struct Drawn {
        int mode, x, y;
    };
    for (Drawn drawn : {Drawn{13, 319, 199}, Drawn{12, 639, 479}, Drawn{11, 639, 479}, Drawn{9, 639, 349}}) {
        setScreenMode(drawn.mode);
        setPixel(drawn.x, drawn.y, 1);
        poke(kVgaSegment, 0xFFFF, 0xFF);
        setScreenMode(0);
        setScreenMode(13);
        for (uint32_t offset = 0; offset <= 0xFFFF; ++offset) {
            ASSERT_EQ(peek(kVgaSegment, offset), 0) << "mode " << drawn.mode << ", offset " << offset;
        }
        setScreenMode(12);
        EXPECT_EQ(pixel(drawn.x % 640, drawn.y % 480), 0) << drawn.mode;
    }

    setScreenMode(0);  // text memory blank: spaces in light grey on black
    EXPECT_EQ(peek(kCgaSegment, 0), ' ');
    EXPECT_EQ(peek(kCgaSegment, 1), 0x07);
    EXPECT_EQ(peek(kCgaSegment, 3999), 0x07);
}

}  // namespace
