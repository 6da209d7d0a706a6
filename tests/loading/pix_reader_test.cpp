// SPDX-License-Identifier: MIT
#include "loading/pix_reader.h"

#include <gtest/gtest.h>

#include "loading/reader_fixture.h"
#include "support/picture_files.h"

namespace {

using reader_test::ReaderTest;
using reader_test::ShowInBinary;
using testing_support::Rgb;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// 80 x 25 cells of blank on black, with a few cells set.
std::vector<uint8_t> TextScreen() {
    // Each cell is two bytes, the character and then its attribute, so 80 * 25 cells take 4000
    // bytes.
    std::vector<uint8_t> cells(4000);
    for (int i = 0; i < 2000; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = 0x07;
    }
    cells[0] = 'P';
    cells[1] = 0x4E;                   // yellow on red
    // Cell 24 * 80 + 79 = 1999 is the bottom right one; its bytes, 3998 and 3999, end the file.
    cells[(24 * 80 + 79) * 2] = 0xDB;  // a full block, light green
    cells[(24 * 80 + 79) * 2 + 1] = 0x0A;
    return cells;
}

class PixReader : public ReaderTest {};

TEST_F(PixReader, TextScreenCopyFillsTheScreenWhateverItHolds) {
    std::vector<uint8_t> cells(4000);
    // As 7 is odd, any 256 bytes in a row hold every value once, control codes included.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(i * 7);
    Put("ANY.SCN", cells);
    // A mode other than 0 beforehand, so that the 0 expected below must come from the view.
    state.picture.screenMode = 13;
    View("ANY.SCN");
    EXPECT_TRUE(reader_test::raised.empty());
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 0);
    EXPECT_EQ(pic.maxX, 79);
    EXPECT_EQ(pic.maxY, 24);
    EXPECT_EQ(pic.maxColour, 15);
    EXPECT_EQ(pic.screenWidth, 80);
    EXPECT_EQ(pic.screenHeight, 25);
    EXPECT_EQ(pic.screenColours, 16);
    for (uint32_t i = 0; i < 4000; ++i) ASSERT_EQ(pc::peek(pc::kCgaSegment, i), cells[i]) << i;
}

TEST_F(PixReader, OtherLengthsAskForEnterAndSaySo) {
    for (size_t length : {size_t(3999), size_t(4001), size_t(0)}) {
        Put("ODD.PIX", std::vector<uint8_t>(length, 'A'));
        state.picture.screenMode = 13;
        state.statusText.clear();
        pc::pushKey({'n', 0});
        pc::pushKey({13, 0});
        View("ODD.PIX");
        EXPECT_EQ(pc::screenMode(), 0) << length;
        // Nothing of the previous picture stays: the mode is the text screen's.
        EXPECT_EQ(state.picture.screenMode, 0) << length;
        EXPECT_EQ(state.statusText, "PIX ERROR: No info on current .PIX format") << length;
        EXPECT_EQ(pc::textGrid()[0].substr(0, 13), "Press ENTER n") << length;
        EXPECT_FALSE(pc::keyWaiting()) << length;
    }
}

TEST(PixRun, CellsShowInTheirSavedColours) {
    TempDir dir;
    WriteHostFile(dir / "SCREEN.PIX", TextScreen());
    auto s = ShowInBinary(dir, "SCREEN.PIX");
    ASSERT_EQ(s.status, 0) << s.err;
    // 80 columns of 9 pixels by 25 rows of 16.
    ASSERT_EQ(s.shot.width, 720);
    ASSERT_EQ(s.shot.height, 400);
    ASSERT_EQ(s.text.size(), 25u);
    EXPECT_EQ(s.text[0].substr(0, 1), "P");
    EXPECT_EQ(s.shot.at(0, 0), Rgb(42, 0, 0));        // red background of cell 1
    // 719 = 79 * 9 + 8 is the ninth column of the last cell, which VGA text repeats from the
    // eighth for codes C0h to DFh.
    EXPECT_EQ(s.shot.at(719, 399), Rgb(21, 63, 21));  // the light green block
}

TEST(PixRun, AShortFileWaitsForEnterBeforeTheView) {
    TempDir dir;
    std::vector<uint8_t> cells = TextScreen();
    cells.pop_back();
    WriteHostFile(dir / "SHORT.PIX", cells);
    auto s = ShowInBinary(dir, "SHORT.PIX", "{Enter}");
    // Nothing of the file is shown: a view that fails.
    ASSERT_EQ(s.status, 1) << s.err;
    ASSERT_FALSE(s.text.empty());
    EXPECT_EQ(s.text[0].substr(0, 12), "Press ENTER ");
    EXPECT_EQ(s.shot.at(0, 0), Rgb(0, 0, 0));  // nothing of the file is shown
}

}  // namespace
