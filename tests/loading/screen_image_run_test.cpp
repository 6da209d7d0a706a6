// SPDX-License-Identifier: MIT
// Screen images named on the command line, shown headless and looked at in the
// screenshot taken as the program ends (before the key: {Shot:}).
#include <gtest/gtest.h>

#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::Image;
using testing_support::ReadPng;
using testing_support::ReadTextDump;
using testing_support::Rgb;
using testing_support::RunQel;
using testing_support::ScreenImageFile;
using testing_support::TempDir;
using testing_support::WriteHostFile;

struct Shown {
    int status;
    std::string err;
    Image shot;
    std::vector<std::string> text;
};

// Shows one picture file, takes the screen before the key that ends the view.
Shown Show(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteHostFile(dir / name, bytes);
    auto run = RunQel({"--frontend", "headless", "--tmp", dir.path(), "--keys",
                       "{Shot:" + (dir / "shot.png") + "}{Text:" + (dir / "text.txt") + "}x", "--screenshot",
                       dir / "end.png", dir / name});
    return {run.status, run.err, ReadPng(dir / "shot.png"), ReadTextDump(dir / "text.txt")};
}

TEST(ScreenImageRun, Mode13BytesArePaletteIndices) {
    TempDir dir;
    std::vector<uint8_t> data(64000, 0);
    data[0] = 4;                 // (0, 0) red
    data[50 * 320 + 100] = 31;   // (100, 50) white
    data[199 * 320 + 319] = 40;  // (319, 199) bright red
    Shown s = Show(dir, "CAT.V13", ScreenImageFile(0xA000, 64000, data));
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 320);
    ASSERT_EQ(s.shot.height, 200);
    EXPECT_EQ(s.shot.at(0, 0), Rgb(42, 0, 0));
    EXPECT_EQ(s.shot.at(100, 50), Rgb(63, 63, 63));
    EXPECT_EQ(s.shot.at(319, 199), Rgb(63, 0, 0));
    EXPECT_EQ(s.shot.at(1, 0), Rgb(0, 0, 0));
    // After the key: text mode with the title on the first row.
    Image end = ReadPng(dir / "end.png");
    EXPECT_EQ(end.width, 720);
    EXPECT_EQ(end.height, 400);
}

TEST(ScreenImageRun, Mode1InterleavedRowsInTheModesOwnColours) {
    TempDir dir;
    std::vector<uint8_t> data(16192, 0);
    data[0] = 0x1B;        // row 0: pixels 0, 1, 2, 3 = colours 0, 1, 2, 3
    data[8192] = 0xC0;     // row 1 (odd rows from 8192): pixel 0 = colour 3
    data[80 + 79] = 0x03;  // row 2, pixel 319 = colour 3
    Shown s = Show(dir, "CGA.V01", ScreenImageFile(0xB800, 16192, data));
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 320);
    EXPECT_EQ(s.shot.at(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(s.shot.at(1, 0), Rgb(21, 63, 63));  // light cyan
    EXPECT_EQ(s.shot.at(2, 0), Rgb(63, 21, 63));  // light magenta
    EXPECT_EQ(s.shot.at(3, 0), Rgb(63, 63, 63));  // white
    EXPECT_EQ(s.shot.at(0, 1), Rgb(63, 63, 63));
    EXPECT_EQ(s.shot.at(319, 2), Rgb(63, 63, 63));
    EXPECT_EQ(s.shot.at(319, 1), Rgb(0, 0, 0));
}

TEST(ScreenImageRun, TwoColourModesShowBlackAndWhite) {
    struct Case {
        std::string name;
        uint16_t segment, length;
        std::vector<std::pair<size_t, uint8_t>> bytes;
        int width, height;
        std::vector<std::pair<int, int>> white, black;
    } cases[] = {
        {"CGA.V02", 0xB800, 16192, {{0, 0x81}, {8192, 0x40}}, 640, 200, {{0, 0}, {7, 0}, {1, 1}}, {{1, 0}, {0, 1}}},
        {"VGA.V11",
         0xA000,
         38400,
         {{0, 0x80}, {479 * 80 + 79, 0x01}},
         640,
         480,
         {{0, 0}, {639, 479}},
         {{1, 0}, {638, 479}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<uint8_t> data(c.length, 0);
        for (auto [offset, value] : c.bytes) data[offset] = value;
        Shown s = Show(dir, c.name, ScreenImageFile(c.segment, c.length, data));
        ASSERT_EQ(s.status, 0) << c.name << s.err;
        ASSERT_EQ(s.shot.width, c.width) << c.name;
        ASSERT_EQ(s.shot.height, c.height) << c.name;
        for (auto [x, y] : c.white) EXPECT_EQ(s.shot.at(x, y), Rgb(63, 63, 63)) << c.name << " " << x << "," << y;
        for (auto [x, y] : c.black) EXPECT_EQ(s.shot.at(x, y), Rgb(0, 0, 0)) << c.name << " " << x << "," << y;
    }
}

TEST(ScreenImageRun, TextScreenImage) {
    TempDir dir;
    std::vector<uint8_t> data(4000, 0);
    for (int i = 0; i < 2000; ++i) {
        data[i * 2] = ' ';
        data[i * 2 + 1] = 0x07;
    }
    data[0] = 'Q';
    data[1] = 0x1E;                   // yellow on blue
    data[(24 * 80 + 79) * 2] = 0xDB;  // full block in the last cell
    data[(24 * 80 + 79) * 2 + 1] = 0x0C;
    Shown s = Show(dir, "SCREEN.V00", ScreenImageFile(0xB800, 4000, data));
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 720);
    ASSERT_EQ(s.shot.height, 400);
    ASSERT_EQ(s.text.size(), 25u);
    EXPECT_EQ(s.text[0].substr(0, 1), "Q");
    EXPECT_EQ(s.text[24].substr(s.text[24].size() - 3), "\xE2\x96\x88");  // U+2588
    EXPECT_EQ(s.shot.at(0, 0), Rgb(0, 0, 42));                            // the blue background of cell 1
    EXPECT_EQ(s.shot.at(719, 399), Rgb(63, 21, 21));                      // the light red block
}

// The one picture asked for cannot be shown: the run fails with the file's name and the
// reason, and leaves the text screen that says so.
TEST(ScreenImageRun, BadFilesEndTheViewNamingTheFile) {
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        bool write;
        std::string message;
    } cases[] = {
        {"empty", {}, true, "BAD.V13: the file is cut short"},
        {"header cut", {0xFD, 0x00, 0xA0}, true, "BAD.V13: the file is cut short"},
        {"data short", ScreenImageFile(0xA000, 64000, std::vector<uint8_t>(100, 4)), true,
         "BAD.V13: the file is cut short"},
        {"missing", {}, false, "BAD.V13: cannot be read (file not found)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.write) WriteHostFile(dir / "BAD.V13", c.bytes);
        auto run =
            RunQel({"--frontend", "headless", "--tmp", dir.path(), "--screenshot", dir / "end.png", dir / "BAD.V13"});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, "qel: " + c.message + "\n") << c.what;
        Image end = ReadPng(dir / "end.png");
        EXPECT_EQ(end.height, 400) << c.what;  // back in text mode
    }
}

TEST(ScreenImageRun, UnsupportedTypeSaysSoAndWaitsForTheKey) {
    struct Case {
        std::string name, line;
    } cases[] = {
        {"NOTES.TXT", ".TXT Not supported. Press any key"},
        {"README", " Not supported. Press any key"},
        {"lower.txt", ".TXT Not supported. Press any key"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Shown s = Show(dir, c.name, {1, 2, 3});
        ASSERT_EQ(s.status, 1) << c.name << s.err;  // no picture was shown
        ASSERT_FALSE(s.text.empty());
        EXPECT_EQ(s.text[0].substr(0, c.line.size()), c.line) << c.name;
        // After the key: the text screen with the title on row 1 and no clock.
        Image end = ReadPng(dir / "end.png");
        EXPECT_EQ(end.width, 720) << c.name;
    }
}

}  // namespace
