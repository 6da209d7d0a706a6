// SPDX-License-Identifier: MIT
#include "loading/pcs_reader.h"

#include <gtest/gtest.h>

#include "loading/reader_fixture.h"
#include "support/picture_files.h"

namespace {

using reader_test::ReaderTest;
using reader_test::ShowInBinary;
using testing_support::Rgb;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// Shows dumps of a 640 x 350 screen in 16 colours and checks the pixels that come out. A file is
// four planes of this many bytes, 80 per row times 350 rows, each giving one bit of the colour,
// highest first. The fixture tests view a file in process and read the screen's pixels and the
// picture state, while the last test runs the binary and counts the colours in its screenshot.
constexpr size_t kPlane = 28000;

class PcsReader : public ReaderTest {};

TEST_F(PcsReader, PlanesInFileOrderAreColourValuesEightToOne) {
    std::vector<uint8_t> file(4 * kPlane, 0);
    file[0 * kPlane] = 0x80;                  // (0, 0): 8
    file[1 * kPlane] = 0xC0;                  // (0, 0) and (1, 0): 4
    file[2 * kPlane] = 0xE0;                  // 2
    file[3 * kPlane] = 0xF0;                  // 1
    // Byte 349 * 80 + 79 = 27999 is the plane's last, and its lowest bit is the rightmost pixel.
    file[3 * kPlane + 349 * 80 + 79] = 0x01;  // (639, 349): 1
    file.push_back(0xFF);                     // extra bytes are ignored
    Put("DUMP.PCS", file);
    View("DUMP.PCS");
    EXPECT_TRUE(reader_test::raised.empty());
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 9);
    EXPECT_EQ(pic.maxX, 639);
    EXPECT_EQ(pic.maxY, 349);
    EXPECT_EQ(pic.maxColour, 15);
    EXPECT_EQ(pc::pixel(0, 0), 15);
    EXPECT_EQ(pc::pixel(1, 0), 7);
    EXPECT_EQ(pc::pixel(2, 0), 3);
    EXPECT_EQ(pc::pixel(3, 0), 1);
    EXPECT_EQ(pc::pixel(4, 0), 0);
    EXPECT_EQ(pc::pixel(639, 349), 1);
    EXPECT_EQ(pic.paletteRed[3], 0);
    EXPECT_EQ(pic.paletteGreen[3], 42);
    EXPECT_EQ(Shown(1, 0), (pc::Rgb6{42, 42, 42}));
}

TEST_F(PcsReader, AShortFileLeavesTheMissingPlanesClear) {
    // 28010 bytes hold all of plane 8 and ten bytes of plane 4, so 4 is added only for x = 0 to 79
    // of the first row.
    std::vector<uint8_t> file(kPlane + 10, 0xFF);
    Put("CUT.PCS", file);
    View("CUT.PCS");
    EXPECT_TRUE(reader_test::raised.empty());
    EXPECT_EQ(pc::pixel(0, 0), 12);  // planes 8 and the first bytes of 4
    EXPECT_EQ(pc::pixel(80, 0), 8);
    EXPECT_EQ(pc::pixel(639, 349), 8);

    // A missing file is not found, not read as an empty one.
    reader_test::raised.clear();
    View("NONE.PCS");
    EXPECT_EQ(reader_test::raised, std::vector<int>{53});
    // A failed view must leave no file of that name behind.
    EXPECT_FALSE(testing_support::HostFileExists(Host("NONE.PCS")));
}

TEST(PcsRun, LastThreePlanesZeroShowOnlyColourEight) {
    TempDir dir;
    std::vector<uint8_t> file(4 * kPlane, 0);
    // A row has an even 80 bytes, so every row gets the same pattern: 4 of each 16 pixels, a
    // quarter of the screen or 56000.
    for (size_t i = 0; i < kPlane; i += 2) file[i] = 0xAA;  // every second pixel of every second byte
    WriteHostFile(dir / "GREY.PCS", file);
    auto s = ShowInBinary(dir, "GREY.PCS");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 640);
    ASSERT_EQ(s.shot.height, 350);
    int grey = 0, black = 0, other = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t c = s.shot.at(x, y);
            (c == Rgb(21, 21, 21) ? grey : c == 0 ? black : other) += 1;
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(grey, 640 * 350 / 4);
    EXPECT_EQ(s.shot.at(0, 0), Rgb(21, 21, 21));
    EXPECT_EQ(s.shot.at(1, 0), 0u);
}

}  // namespace
