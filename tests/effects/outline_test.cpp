// SPDX-License-Identifier: MIT
#include "effects/outline.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "loading/palette_tables.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "saving/pixel_record.h"
#include "state/state.h"
#include "support/dos_tree.h"
#include "support/fresh_machine.h"
#include "support/raised_errors.h"

namespace {

using testing_support::raised;
using testing_support::RecordError;

using Points = std::set<std::pair<int, int>>;

// Checks the outline routines by painting a known picture on the emulated screen, running one of
// them, and reading back both the screen and the point file. SetUp gives a test fresh state, an
// empty error list and its own DOS tree. A test then calls Picture before drawing, since that sets
// the mode and the limits the scan works within.
class Outline : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        raised.clear();
        pc::setErrorHandler(RecordError);
        tree = std::make_unique<testing_support::DosTree>();
    }
    void TearDown() override {
        // The tree goes while RecordError is still installed. Resetting is harmless if a test has
        // already dropped the tree.
        tree.reset();
        pc::setErrorHandler(nullptr);
    }

    // A blank picture filling the screen of the mode.
    static void Picture(int16_t mode) {
        pc::setScreenMode(mode);
        state.picture.screenMode = mode;
        // The limits follow the mode, so a test wanting a smaller or larger picture changes
        // state.picture after this call.
        SetPictureLimits(mode);
        SetScreenDimensions(mode);
    }

    // The points of colour 1, and nothing else anywhere: the screen after an outline.
    static Points LitPoints() {
        Points lit;
        // Modes other than 13 are read as 640x480, which fits modes 11 and 12 used here.
        int width = pc::screenMode() == 13 ? 320 : 640;
        int height = pc::screenMode() == 13 ? 200 : 480;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int c = pc::pixel(x, y);
                // EXPECT lets the scan go on, so a stray colour is reported with its place but not
                // added to the set.
                EXPECT_TRUE(c == 0 || c == 1) << x << "," << y << " is " << c;
                if (c == 1) lit.insert({x, y});
            }
        }
        return lit;
    }

    // The first n records of the point file.
    static std::vector<PixelRecord> Records(int n) {
        pc::FileNumber file = pc::openRead(vectorFileName);
        std::vector<PixelRecord> records(n);
        PixelRecordReader reader(file);
        // Fails if the file holds fewer than n records.
        for (PixelRecord& r : records) EXPECT_TRUE(reader.Next(r));
        pc::closeFile(file);
        return records;
    }
    static int64_t PointFileLength() {
        pc::FileNumber file = pc::openRead(vectorFileName);
        int64_t length = pc::fileLength(file);
        pc::closeFile(file);
        return length;
    }

    testing_support::FreshMachine machine;
    std::unique_ptr<testing_support::DosTree> tree;
};

// The border of the rectangle (x1, y1)-(x2, y2).
Points Border(int x1, int y1, int x2, int y2) {
    // A set merges the corners, which are inserted twice: a 21x21 border gives 4 * 21 - 4 = 80
    // points.
    Points p;
    for (int x = x1; x <= x2; ++x) p.insert({x, y1}), p.insert({x, y2});
    for (int y = y1; y <= y2; ++y) p.insert({x1, y}), p.insert({x2, y});
    return p;
}

TEST_F(Outline, SinglePixelGivesFourRecordsAndOneLitPixel) {
    Picture(13);
    pc::setPixel(100, 50, 5);
    OutlineSameScreen();
    EXPECT_EQ(LitPoints(), (Points{{100, 50}}));
    // The colour changes on entering and on leaving the pixel, along its row and again along its
    // column: 2 + 2 = 4 records, all on the same point.
    EXPECT_EQ(PointFileLength(), 4 * kPixelRecordSize);
    for (const PixelRecord& r : Records(4)) {
        EXPECT_EQ(r.x, 100);
        EXPECT_EQ(r.y, 50);
    }
    EXPECT_TRUE(raised.empty());
}

TEST_F(Outline, FilledRectangleBecomesItsBorder) {
    Picture(12);
    pc::drawFilledBox(200, 100, 260, 130, 2);
    OutlineSameScreen();
    EXPECT_EQ(LitPoints(), Border(200, 100, 260, 130));
    EXPECT_EQ(pc::screenMode(), 12);
}

TEST_F(Outline, NoMarkWhereARectangleReachesTheRightOrBottomEdge) {
    Picture(13);
    pc::drawFilledBox(300, 180, 319, 199, 7);
    OutlineSameScreen();
    // Only the rises on the left and top; the runs end with the scan, unmarked.
    Points expected;
    // 20 points down the left and 20 along the top share (300, 180), so 39 are expected.
    for (int y = 180; y <= 199; ++y) expected.insert({300, y});
    for (int x = 300; x <= 319; ++x) expected.insert({x, 180});
    EXPECT_EQ(LitPoints(), expected);
}

TEST_F(Outline, BoundaryBetweenThreeAndOneIsMarkedOnTheThreeSide) {
    struct Case {
        int left, right, boundary;
    };
    // Colours of the two halves of a 20x10 block; where the row scan marks the boundary.
    for (Case c : {Case{1, 3, 60}, Case{3, 1, 59}}) {
        Picture(13);
        pc::drawFilledBox(50, 50, 59, 59, c.left);
        pc::drawFilledBox(60, 50, 69, 59, c.right);
        OutlineSameScreen();
        std::set<int> row;
        // Row 55 lies inside the block, away from its top and bottom, so marks here come from
        // changes along the row. With 1 then 3 the mark falls on 60, with 3 then 1 on 59: the
        // higher colour's side.
        for (int x = 0; x < 320; ++x)
            if (pc::pixel(x, 55) == 1) row.insert(x);
        EXPECT_EQ(row, (std::set<int>{50, c.boundary, 69})) << c.left << " then " << c.right;
    }
}

TEST_F(Outline, ToModeElevenKeepsTheModeThirteenPicture) {
    Picture(13);
    pc::drawFilledBox(10, 20, 30, 40, 200);
    OutlineToMode11();
    EXPECT_EQ(pc::screenMode(), 11);
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 11);
    // The limits stay those of mode 13 although the screen is now 640x480, and the points keep
    // their coordinates unscaled.
    EXPECT_EQ(pic.minX, 0);
    EXPECT_EQ(pic.maxX, 319);
    EXPECT_EQ(pic.minY, 0);
    EXPECT_EQ(pic.maxY, 199);
    EXPECT_EQ(pic.maxColour, 255);
    EXPECT_EQ(LitPoints(), Border(10, 20, 30, 40));
}

TEST_F(Outline, ToModeElevenScansOnlyThePictureRectangle) {
    Picture(13);
    state.picture.minX = 10;
    state.picture.maxX = 100;
    state.picture.minY = 10;
    state.picture.maxY = 100;
    // The fill reaches beyond the rectangle, so a scan straying outside it would light other
    // points.
    pc::drawFilledBox(0, 0, 319, 199, 4);
    OutlineToMode11();
    // The scan starts from colour 0 on the rectangle's own first row and column.
    Points expected;
    for (int i = 10; i <= 100; ++i) expected.insert({10, i}), expected.insert({i, 10});
    EXPECT_EQ(LitPoints(), expected);
}

TEST_F(Outline, PictureWiderThanTheScreenMarksTheLastVisibleColumnAndRow) {
    Picture(12);
    // The scan runs on past column 639 and row 479, so the box ends within it and gets its right
    // and bottom marks.
    state.picture.maxX = 1023;
    state.picture.maxY = 767;
    pc::drawFilledBox(0, 0, 639, 479, 9);
    OutlineSameScreen();
    EXPECT_EQ(LitPoints(), Border(0, 0, 639, 479));
}

TEST_F(Outline, OneColourWritesNoRecordsAndClearsTheScreen) {
    // A longer run first leaves records behind; the next run reads only its own.
    Picture(13);
    // Every other column is lit, so each of the 200 rows changes 320 times, far more than the 1000
    // records asked for below.
    for (int x = 0; x < 320; x += 2) pc::drawLine(x, 0, x, 199, 3);
    OutlineSameScreen();
    int64_t longRun = PointFileLength();
    EXPECT_GT(longRun, 1000 * kPixelRecordSize);

    Picture(13);
    pc::drawFilledBox(0, 0, 319, 199, 0);
    OutlineSameScreen();
    EXPECT_TRUE(LitPoints().empty());
    // The file keeps its old length, so its size does not tell how many records the latest run
    // wrote.
    EXPECT_EQ(PointFileLength(), longRun);

    Picture(13);
    pc::setPixel(5, 5, 9);
    OutlineSameScreen();
    // Stale records still follow the new ones in the file; drawing them would light more than this
    // point.
    EXPECT_EQ(LitPoints(), (Points{{5, 5}}));
    EXPECT_EQ(PointFileLength(), longRun);
}

TEST_F(Outline, MissingTempFolderLeavesThePicture) {
    tree.reset();
    // The point file cannot be created in a folder that does not exist; the error must come before
    // the picture is cleared.
    pc::setTempFolder("/nonexistent/qel-tmp");
    Picture(13);
    pc::setPixel(100, 50, 5);
    OutlineSameScreen();
    EXPECT_FALSE(raised.empty());
    EXPECT_EQ(pc::pixel(100, 50), 5);
}

}  // namespace
