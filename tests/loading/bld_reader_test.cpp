// SPDX-License-Identifier: MIT
#include "loading/bld_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "loading/palette_tables.h"
#include "loading/reader_fixture.h"
#include "support/picture_files.h"

namespace {

using reader_test::ReaderTest;
using reader_test::ShowInBinary;
using testing_support::HostFileExists;
using testing_support::Rgb;
using testing_support::RunQel;
using testing_support::ScreenImageFile;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// A PLT file: a header of 7 bytes (its contents unread), then the triples.
std::vector<uint8_t> PltFile(const std::vector<uint8_t>& triples) {
    std::vector<uint8_t> file(7 + triples.size());
    // Nonzero bytes make a misread header visible: taken as colours, they would turn entry 0 into
    // 1, 2, 3.
    for (int i = 0; i < 7; ++i) file[i] = uint8_t(i + 1);  // 1 to 7
    std::copy(triples.begin(), triples.end(), file.begin() + 7);
    return file;
}

// Mode-13 memory whose first pixels are the colours 0, 1, 2, ...
std::vector<uint8_t> FirstPixels(int count) {
    std::vector<uint8_t> data(64000, 0);
    // The pixel at x on the top row has colour x, so it shows palette entry x; everything after
    // the first count pixels is 0.
    for (int i = 0; i < count; ++i) data[i] = uint8_t(i);
    return data;
}

// Adds three views of one palette entry to the reader fixture: what the screen uses, what
// state.picture holds and what the default table says. All return the same type, so that a test
// can compare them directly and catch a reader that updates the screen but not the state, or the
// reverse.
class BldReader : public ReaderTest {
protected:
    pc::Rgb6 Hardware(int index) {
        // The palette is read from a captured frame, so this is the colour in use on the screen
        // and not the program's own copy.
        pc::Frame frame;
        pc::captureFrame(frame);
        return frame.palette[index];
    }
    pc::Rgb6 Working(int index) {
        const PictureState& pic = state.picture;
        return {uint8_t(pic.paletteRed[index]), uint8_t(pic.paletteGreen[index]), uint8_t(pic.paletteBlue[index])};
    }
    pc::Rgb6 Default(int index) {
        const PaletteColour& c = DefaultVgaPalette[index];
        return {uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue)};
    }
};

TEST_F(BldReader, ThreeNBytesSetNEntriesAndZeroEntryN) {
    Put("HOUSE.BLD", ScreenImageFile(0xA000, 64000, FirstPixels(8)));
    // Nine bytes make three triples for entries 0 to 2. The read that meets the end of the file
    // still sets entry 3, to black, and entry 4 keeps its default.
    Put("HOUSE.PLT", PltFile({10, 20, 30, 1, 2, 3, 40, 50, 60}));
    View("HOUSE.BLD");
    EXPECT_TRUE(reader_test::raised.empty());
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 13);
    EXPECT_EQ(pic.maxX, 319);
    EXPECT_EQ(pic.maxY, 199);
    EXPECT_EQ(pic.maxColour, 255);
    // The scale follows the largest component in the file, here the 60 of the third triple.
    EXPECT_EQ(pic.paletteScale, 60);
    const pc::Rgb6 expected[] = {{10, 20, 30}, {1, 2, 3}, {40, 50, 60}, {0, 0, 0}, Default(4)};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Working(i), expected[i]) << i;
        EXPECT_EQ(Hardware(i), expected[i]) << i;
    }
    EXPECT_EQ(pc::pixel(2, 0), 2);
    EXPECT_EQ(Shown(2, 0), (pc::Rgb6{40, 50, 60}));
}

TEST_F(BldReader, AFullPaletteSetsEntriesUpToTwoHundredAndFiftyFour) {
    // 768 bytes are 256 white triples, yet entry 255 ends up black: the last triple of the file is
    // not used.
    std::vector<uint8_t> triples(768, 63);
    Put("FULL.BLD", ScreenImageFile(0xA000, 64000, FirstPixels(0)));
    Put("FULL.PLT", PltFile(triples));
    View("FULL.BLD");
    EXPECT_EQ(Working(254), (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(Working(255), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(Hardware(255), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(state.picture.monochrome, 1);  // every entry a grey
}

TEST_F(BldReader, APaletteEndingInsideATripleZeroFillsThatEntry) {
    Put("CUT.BLD", ScreenImageFile(0xA000, 64000, FirstPixels(0)));
    // Five bytes give one whole triple and two thirds of another, whose missing blue becomes 0.
    // Unlike a file of whole triples, this one blackens no further entry, so entry 2 keeps its
    // default.
    Put("CUT.PLT", PltFile({5, 6, 7, 8, 9}));
    View("CUT.BLD");
    EXPECT_EQ(Working(0), (pc::Rgb6{5, 6, 7}));
    EXPECT_EQ(Working(1), (pc::Rgb6{8, 9, 0}));
    EXPECT_EQ(Working(2), Default(2));
}

TEST_F(BldReader, WithoutItsPaletteFileTheDefaultPaletteShowsAndNothingIsCreated) {
    // A value other than 63 set beforehand shows that the reader itself puts the scale back for
    // the default palette.
    state.picture.paletteScale = 20;
    Put("ALONE.BLD", ScreenImageFile(0xA000, 64000, FirstPixels(16)));
    View("ALONE.BLD");
    EXPECT_TRUE(reader_test::raised.empty());
    // Looking for the palette must not leave an empty file behind.
    EXPECT_FALSE(HostFileExists(Host("ALONE.PLT")));
    for (int i : {0, 1, 15, 100, 255}) EXPECT_EQ(Hardware(i), Default(i)) << i;
    EXPECT_EQ(state.picture.paletteScale, 63);
    EXPECT_EQ(state.picture.monochrome, 0);
}

TEST_F(BldReader, OnlyTheLengthOfTheHeaderCounts) {
    // The length says 3 while four bytes follow, so 7, 8 and 9 reach the screen and the 10 does
    // not. The changes to bytes 0, 1 and 3 must have no effect on where the pixels land.
    std::vector<uint8_t> file = ScreenImageFile(0xA000, 3, {7, 8, 9, 10});
    file[0] = 0;
    file[1] = 0x12;
    file[3] = 0x34;
    Put("ODD.BLD", file);
    View("ODD.BLD");
    EXPECT_TRUE(reader_test::raised.empty());
    EXPECT_EQ(pc::pixel(0, 0), 7);
    EXPECT_EQ(pc::pixel(2, 0), 9);
    EXPECT_EQ(pc::pixel(3, 0), 0);
}

TEST_F(BldReader, BadFilesRaiseTheirErrors) {
    // Code 54 covers a picture with fewer bytes than its header promises as well as a header that
    // is itself incomplete. Code 5 comes from the palette: components run from 0 to 63, and the
    // second triple holds a 64.
    struct Case {
        const char* what;
        std::vector<uint8_t> bld, plt;
        int code;
    } cases[] = {
        {"picture short", ScreenImageFile(0xA000, 64000, std::vector<uint8_t>(500, 1)), PltFile({}), 54},
        {"header cut", {0xFD, 0, 0xA0}, PltFile({}), 54},
        {"component above 63", ScreenImageFile(0xA000, 1, {1}), PltFile({1, 2, 3, 0, 64, 0}), 5},
    };
    for (const Case& c : cases) {
        // The list is emptied for each case, so that element 0 is the first error of this file and
        // not of the one before.
        reader_test::raised.clear();
        Put("BAD.BLD", c.bld);
        Put("BAD.PLT", c.plt);
        View("BAD.BLD");
        ASSERT_FALSE(reader_test::raised.empty()) << c.what;
        EXPECT_EQ(reader_test::raised[0], c.code) << c.what;
    }
}

TEST(BldRun, PixelsInThePaletteOfThePltFile) {
    TempDir dir;
    WriteHostFile(dir / "PIC.BLD", ScreenImageFile(0xA000, 64000, FirstPixels(4)));
    // Three triples colour entries 0 to 2 pure red, green and blue, so the first pixels of the top
    // row show whether the components are taken in the right order.
    WriteHostFile(dir / "PIC.PLT", PltFile({63, 0, 0, 0, 63, 0, 0, 0, 63}));
    auto s = ShowInBinary(dir, "PIC.BLD");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 320);
    ASSERT_EQ(s.shot.height, 200);
    EXPECT_EQ(s.shot.at(0, 0), Rgb(63, 0, 0));
    EXPECT_EQ(s.shot.at(1, 0), Rgb(0, 63, 0));
    EXPECT_EQ(s.shot.at(2, 0), Rgb(0, 0, 63));
    EXPECT_EQ(s.shot.at(3, 0), Rgb(0, 0, 0));  // entry 3 zeroed by the read at the end
}

TEST(BldRun, AShortPictureEndsTheViewNamingTheFile) {
    TempDir dir;
    // The header promises 64000 bytes but only 10 follow. The view ends with status 1, and the
    // absent palette file is not created on this path either.
    WriteHostFile(dir / "SHORT.BLD", ScreenImageFile(0xA000, 64000, std::vector<uint8_t>(10, 4)));
    auto run = RunQel({"--frontend", "headless", "--tmp", dir.path(), dir / "SHORT.BLD"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qel: SHORT.BLD: the file is cut short\n");
    EXPECT_FALSE(HostFileExists(dir / "SHORT.PLT"));
}

}  // namespace
