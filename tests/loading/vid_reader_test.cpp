// SPDX-License-Identifier: MIT
#include "loading/vid_reader.h"

#include <gtest/gtest.h>

#include "loading/reader_fixture.h"
#include "platform/frontend.h"
#include "support/picture_files.h"

namespace {

using reader_test::Put16;
using reader_test::ReaderTest;
using reader_test::ShowInBinary;
using testing_support::Rgb;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// A VID file of zero planes; Set puts one byte of a plane row.
struct VidFile {
    // rowBytes is the length of one plane's row, eight pixels to a byte.
    int width, height, planes, rowBytes;
    std::vector<uint8_t> bytes;
    // The 32-byte header is zero but for the sizes at 8, 10 and 12; the planes follow one after
    // another, each of them whole. 512 x 480 in one plane takes 32 + 480 * 64 = 30752 bytes.
    VidFile(int w, int h, int p) : width(w), height(h), planes(p), rowBytes(w / 8) {
        bytes.assign(32 + size_t(p) * h * rowBytes, 0);
        Put16(bytes, 8, w);
        Put16(bytes, 10, h);
        Put16(bytes, 12, p);
    }
    // In a 512 x 480 file plane 3 starts at 32 + 3 * 480 * 64 = 92192. The highest bit of value is
    // the leftmost pixel.
    void Set(int plane, int row, int byte, uint8_t value) {
        bytes[32 + (size_t(plane) * height + row) * rowBytes + byte] = value;
    }
};

class VidReader : public ReaderTest {};

TEST_F(VidReader, OnePlaneLightsColourEightOverATwoStepRamp) {
    VidFile vid(512, 480, 1);
    vid.Set(0, 0, 0, 0x80);     // (0, 0)
    vid.Set(0, 477, 63, 0x01);  // (511, 477), the last row shown
    vid.Set(0, 478, 0, 0xFF);   // read and dropped
    Put("ONE.VID", vid.bytes);
    View("ONE.VID");
    EXPECT_TRUE(reader_test::raised.empty());
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 12);
    EXPECT_EQ(pic.maxX, 511);
    EXPECT_EQ(pic.maxY, 478);
    // Two to the number of planes, less 1, with no more than four planes counted: 1 here, 15 for
    // four or eight, 0 for the empty file.
    EXPECT_EQ(pic.maxColour, 1);
    EXPECT_EQ(pic.monochrome, 1);
    EXPECT_EQ(pc::pixel(0, 0), 8);
    EXPECT_EQ(pc::pixel(511, 477), 8);
    EXPECT_EQ(pc::pixel(1, 0), 0);
    EXPECT_EQ(pc::pixel(0, 478), 0);
    // Entries 0 and 1 became the ramp; 8 keeps the mode's dark grey.
    EXPECT_EQ(Shown(0, 0), (pc::Rgb6{21, 21, 21}));
    EXPECT_EQ(pic.paletteRed[1], 4);
    // The ramp would put 4 * 8 = 32 here; 21 shows that it stopped at entry 1.
    EXPECT_EQ(pic.paletteRed[8], 21);
    EXPECT_EQ(state.statusText, "");
}

TEST_F(VidReader, WideFilesAreHalvedByKeepingEverySecondPixel) {
    VidFile vid(1024, 768, 4);
    vid.Set(0, 0, 0, 0x55);      // second, fourth, sixth, eighth pixels: screen pixels 0-3
    vid.Set(0, 0, 1, 0xAA);      // first, third ...: dropped
    vid.Set(3, 0, 0, 0x40);      // plane 4 under the second pixel: screen pixel 0 gets 8 + 1
    vid.Set(1, 478, 127, 0x01);  // the last row shown, last pixel: colour 4
    vid.Set(1, 479, 0, 0xFF);    // dropped
    Put("WIDE.VID", vid.bytes);
    View("WIDE.VID");
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.maxX, 511);
    EXPECT_EQ(pic.maxY, 479);
    EXPECT_EQ(pic.maxColour, 15);
    EXPECT_EQ(state.statusText, "INFO: Picture width had to be compressed by 2");
    // The planes weigh 8, 4, 2 and 1 from the first. File pixel 1 is set in planes 0 and 3 and
    // lands on screen pixel 0: 8 + 1.
    EXPECT_EQ(pc::pixel(0, 0), 9);
    for (int x = 1; x < 4; ++x) EXPECT_EQ(pc::pixel(x, 0), 8) << x;
    for (int x = 4; x < 8; ++x) EXPECT_EQ(pc::pixel(x, 0), 0) << x;
    EXPECT_EQ(pc::pixel(511, 478), 4);
    EXPECT_EQ(pc::pixel(0, 479), 0);
    EXPECT_EQ(Shown(0, 0), (pc::Rgb6{36, 36, 36}));  // the ramp: 4 x 9
}

TEST_F(VidReader, EightHundredPixelRowsLeaveThirtyBlackBytes) {
    VidFile vid(800, 480, 4);
    for (int b = 0; b < 100; ++b) vid.Set(0, 0, b, 0xFF);
    // Sixteen lit pixels halve to eight, screen pixels 0 to 7.
    vid.Set(0, 1, 0, 0xFF);
    vid.Set(0, 1, 1, 0xFF);
    Put("MID.VID", vid.bytes);
    View("MID.VID");
    // The 100 bytes of a row halve to 50 of the screen's 80, which is 400 pixels.
    EXPECT_EQ(state.picture.maxX, 399);
    for (int x : {0, 200, 399}) EXPECT_EQ(pc::pixel(x, 0), 8) << x;
    for (int x : {400, 500, 639}) EXPECT_EQ(pc::pixel(x, 0), 0) << x;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pc::pixel(x, 1), 8) << x;  // row 1 on its own screen row
    EXPECT_EQ(pc::pixel(8, 1), 0);
}

TEST_F(VidReader, DeeperFilesShowTheirFourMostSignificantPlanes) {
    VidFile vid(512, 480, 8);
    vid.Set(0, 0, 0, 0x80);
    vid.Set(3, 0, 0, 0xC0);
    // The lower four planes are lit under pixels 0 to 7 but must not count: pixel 2 stays 0.
    for (int plane = 4; plane < 8; ++plane) vid.Set(plane, 0, 0, 0xFF);
    Put("DEEP.VID", vid.bytes);
    View("DEEP.VID");
    EXPECT_TRUE(reader_test::raised.empty());
    EXPECT_EQ(state.picture.maxColour, 15);
    EXPECT_EQ(pc::pixel(0, 0), 9);
    EXPECT_EQ(pc::pixel(1, 0), 1);
    EXPECT_EQ(pc::pixel(2, 0), 0);
    EXPECT_EQ(Shown(0, 0), (pc::Rgb6{36, 36, 36}));
}

TEST_F(VidReader, ShortOrEmptyFilesLeaveTheMissingRowsClear) {
    VidFile vid(512, 480, 4);
    vid.Set(0, 0, 0, 0xFF);
    // Keeps the header and ten rows of plane 0. Planes 1 to 3 are gone, so pixel (0, 0) has only
    // plane 0's 8.
    vid.bytes.resize(32 + 64 * 10);
    Put("CUT.VID", vid.bytes);
    View("CUT.VID");
    EXPECT_TRUE(reader_test::raised.empty());
    EXPECT_EQ(pc::pixel(0, 0), 8);
    EXPECT_EQ(pc::pixel(0, 1), 0);

    Put("EMPTY.VID", std::vector<uint8_t>{});
    View("EMPTY.VID");
    EXPECT_TRUE(reader_test::raised.empty());
    EXPECT_EQ(state.picture.screenMode, 12);
    EXPECT_EQ(state.picture.maxColour, 0);
}

// Many planes of an unsupported width: one line per plane, no more than fill the screen.
TEST_F(VidReader, HugePlaneCountsOfAnUnsupportedWidthEndAtOnce) {
    VidFile vid(640, 1, 32767);
    // Only the header stays, so the reader meets a count of 32767 planes with no data behind it.
    vid.bytes.resize(32);
    Put("MANY.VID", vid.bytes);
    View("MANY.VID");
    std::vector<std::string> grid = pc::textGrid();
    EXPECT_EQ(grid[0].substr(0, 20), "Can't do x size 640 ");
    EXPECT_EQ(grid[28].substr(0, 20), "Can't do x size 640 ");
}

TEST(VidRun, WidthOf641IsNotSupported) {
    TempDir dir;
    VidFile vid(512, 480, 4);
    // Only the header changes: the data stays that of a 512-pixel file, so the width field alone
    // makes the reader refuse it.
    Put16(vid.bytes, 8, 641);
    WriteHostFile(dir / "ODD.VID", vid.bytes);
    auto s = ShowInBinary(dir, "ODD.VID");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 640);
    ASSERT_EQ(s.shot.height, 480);
    ASSERT_GE(s.text.size(), 5u);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(s.text[row].substr(0, 20), "Can't do x size 641 ") << row;
    // Four planes give four lines, and the next row is blank.
    EXPECT_EQ(s.text[4].find_first_not_of(' '), std::string::npos);
}

TEST(VidRun, FourPlanesShowSixteenGreys) {
    TempDir dir;
    // The bits are or-ed in below because eight pixels share a byte. Pixel 5, binary 0101, sets
    // 0x04 in byte 0 of planes 1 and 3.
    VidFile vid(512, 480, 4);
    // Pixel x of row 0 gets colour x for x = 0 to 15: its four bits over the planes.
    for (int x = 0; x < 16; ++x)
        for (int plane = 0; plane < 4; ++plane)
            if (x & (8 >> plane)) vid.bytes[32 + size_t(plane) * 480 * 64 + x / 8] |= uint8_t(0x80 >> (x % 8));
    WriteHostFile(dir / "RAMP.VID", vid.bytes);
    auto s = ShowInBinary(dir, "RAMP.VID");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 640);
    // The ramp steps by 4, so colour 15 is 60 and not the full 63.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(s.shot.at(x, 0), Rgb(4 * x, 4 * x, 4 * x)) << x;
}

}  // namespace
