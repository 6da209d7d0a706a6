// SPDX-License-Identifier: MIT
#include "loading/alb_reader.h"

#include <gtest/gtest.h>

#include "loading/reader_fixture.h"
#include "support/picture_files.h"

namespace {

using reader_test::ReaderTest;
using reader_test::ShowInBinary;
using testing_support::Rgb;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// Checks how ALB drawings, text files of five numbers per element, come out on the 640 x 480
// screen of mode 12. The AlbReader tests write a file, call View in this process and look at
// pixels, picture state and the raised error codes; the AlbRun tests start the program itself and
// check its screenshot or its exit status and message. Coordinates count from the centre (320,
// 240) with y growing downwards. A colour of 1 or more fills a rectangle, while zero or a negative
// colour draws a line.
class AlbReader : public ReaderTest {};

TEST_F(AlbReader, TheFirstRecordIsSkipped) {
    // Were this record drawn, the rectangle would cover the centre in colour 4; the pixel there
    // stays 0.
    PutText("ONE.ALB", "0, 0, 10, 10, 4\r\n");
    View("ONE.ALB");
    EXPECT_TRUE(reader_test::raised.empty());
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 12);
    EXPECT_EQ(pic.maxX, 639);
    EXPECT_EQ(pic.maxY, 479);
    EXPECT_EQ(pic.maxColour, 15);
    EXPECT_EQ(pc::pixel(320, 240), 0);
}

TEST_F(AlbReader, FreeFormatNumbersAndLinesOfColourZero) {
    // Blanks and line ends separate as commas do; c = 0 draws a black line.
    PutText("FREE.ALB", "1 1 1 1 1\n-20 -20\n20 20 2\n-30,0,30,0,0\n");
    View("FREE.ALB");
    EXPECT_TRUE(reader_test::raised.empty());
    // The corners -20, -20 and 20, 20 land on (300, 220) and (340, 260).
    EXPECT_EQ(pc::pixel(300, 220), 2);
    EXPECT_EQ(pc::pixel(340, 260), 2);
    // The black line runs along row 240 over the rectangle drawn before it; row 241 keeps colour
    // 2.
    EXPECT_EQ(pc::pixel(320, 240), 0);
    EXPECT_EQ(pc::pixel(320, 241), 2);
}

TEST_F(AlbReader, ACtrlZAfterTheLastRecordEndsTheFile) {
    // If the Ctrl-Z were taken for the start of another record, that record would be cut short and
    // raise error 62.
    PutText("DOS.ALB", "0,0,0,0,0\r\n0,0,10,10,4\r\n\x1a");
    View("DOS.ALB");
    EXPECT_TRUE(reader_test::raised.empty());
    EXPECT_EQ(pc::pixel(330, 250), 4);
}

TEST_F(AlbReader, ElementsOffTheScreenAreClipped) {
    // Even shifted to the centre these corners fit 16 bits: 32000 + 320 = 32320. The line at y =
    // -240 falls on row 0 and covers the rectangle there with colour 1.
    PutText("HUGE.ALB", "0,0,0,0,0\n-32000,-32000,32000,32000,3\n-32000,-240,32000,-240,-1\n");
    View("HUGE.ALB");
    EXPECT_TRUE(reader_test::raised.empty());
    EXPECT_EQ(pc::pixel(0, 479), 3);
    EXPECT_EQ(pc::pixel(639, 1), 3);
    EXPECT_EQ(pc::pixel(0, 0), 1);
    EXPECT_EQ(pc::pixel(639, 0), 1);
}

TEST_F(AlbReader, BadFilesRaiseTheirErrors) {
    // Code 62 stands for data that runs out, 6 for overflow. 32500 fits 16 bits by itself but
    // 32500 + 320 = 32820 does not, and -32768 has no positive counterpart to draw with.
    struct Case {
        const char* what;
        std::string text;
        int code;
    } cases[] = {
        {"empty", "", 62},
        {"cut in the first record", "1, 2, 3", 62},
        {"cut mid-record", "0,0,0,0,0\n0,0,10,10,4\n5,5,", 62},
        {"shifted beyond 16 bits", "0,0,0,0,0\n32500,0,1,1,4\n", 6},
        {"a number beyond 16 bits", "0,0,0,0,0\n0,-40000,1,1,-4\n", 6},
        {"colour -32768", "0,0,0,0,0\n0,0,1,1,-32768\n", 6},
    };
    for (const Case& c : cases) {
        reader_test::raised.clear();
        PutText("BAD.ALB", c.text);
        View("BAD.ALB");
        // Must be an ASSERT, because the next line reads the first element of the list.
        ASSERT_FALSE(reader_test::raised.empty()) << c.what;
        EXPECT_EQ(reader_test::raised[0], c.code) << c.what;
    }
}

// Keys waiting as the drawing starts: ESC ends it after the element in hand and is taken;
// any other key is left for the wait that ends the view, and the drawing goes on.
TEST_F(AlbReader, EscBetweenRecordsEndsTheDrawingOtherKeysStayWaiting) {
    const std::string text = "0,0,0,0,0\n0,0,0,0,1\n1,0,1,0,2\n2,0,2,0,3\n";
    for (auto [key, drawn] : {std::pair{uint8_t{27}, 1}, {uint8_t{'x'}, 3}, {uint8_t{13}, 3}}) {
        testing_support::RestartedMachine restarted;
        PutText("KEYS.ALB", text);
        pc::pushKey({key, 0});
        View("KEYS.ALB");
        EXPECT_TRUE(testing_support::raised.empty());
        // The three elements are single pixels side by side in colours 1, 2 and 3. With ESC
        // waiting only the first is drawn, so x = 321 and 322 stay 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pc::pixel(320 + i, 240), i < drawn ? i + 1 : 0) << "key " << int(key) << " element " << i;
        EXPECT_EQ(pc::inkey(), key == 27 ? "" : std::string(1, char(key))) << "key " << int(key);
    }
}

TEST(AlbRun, RectangleAndLineAboutTheCentre) {
    TempDir dir;
    WriteHostFile(dir / "DRAW.ALB", "9,9,9,9,9\r\n0,0,10,10,4\r\n-100,0,100,0,-15\r\n");
    auto s = ShowInBinary(dir, "DRAW.ALB");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 640);
    ASSERT_EQ(s.shot.height, 480);
    const uint32_t red = Rgb(42, 0, 0), white = Rgb(63, 63, 63), black = 0;
    // The 11 x 11 rectangle from the centre (its top row is under the line).
    for (auto [x, y] : {std::pair{320, 241}, {330, 241}, {320, 250}, {330, 250}})
        EXPECT_EQ(s.shot.at(x, y), red) << x << "," << y;
    // Each of these points lies one pixel outside a side of the rectangle: left, right, below and
    // above.
    for (auto [x, y] : {std::pair{319, 245}, {331, 245}, {325, 251}, {325, 239}})
        EXPECT_EQ(s.shot.at(x, y), black) << x << "," << y;
    // The line: 201 pixels, x = 220 to 420.
    int lit = 0;
    for (int x = 0; x < 640; ++x) lit += s.shot.at(x, 240) == white;
    EXPECT_EQ(lit, 201);
    EXPECT_EQ(s.shot.at(220, 240), white);
    EXPECT_EQ(s.shot.at(420, 240), white);
}

TEST(AlbRun, EmptyAndMissingFilesEndTheViewNamingTheFile) {
    struct Case {
        const char* what;
        bool write;
        const char* message;
    } cases[] = {{"empty", true, "BAD.ALB: the file is cut short"},
                 {"missing", false, "BAD.ALB: cannot be read (file not found)"}};
    // The message carries the bare file name, although the program is given the full path.
    for (const Case& c : cases) {
        TempDir dir;
        if (c.write) WriteHostFile(dir / "BAD.ALB", std::string());
        auto run = RunQel({"--frontend", "headless", "--tmp", dir.path(), dir / "BAD.ALB"});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, std::string("qel: ") + c.message + "\n") << c.what;
    }
}

}  // namespace
