// SPDX-License-Identifier: MIT
// S in the browser, end to end: the output-type menu, the file written beside the
// source, the status line and the new file in the list.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/drive_run.h"
#include "support/qel_run.h"

namespace {

using testing_support::Columns;
using testing_support::HostFileExists;
using testing_support::ReadHostFile;
using testing_support::ReadTextDump;
using testing_support::RunQel;
using testing_support::TrimmedColumns;
using testing_support::WriteHostFile;

std::string Mode13Image(int (*colour)(int)) {
    std::string file = {'\xFD', 0, '\xA0', 0, 0, 0, '\xFA'};
    for (int i = 0; i < 64000; ++i) file += static_cast<char>(colour(i));
    return file;
}

// D:\PICS holds CAT.V13; the first {Down} puts the bar on it.
class SaveRun : public testing_support::DriveRun {
protected:
    void SetUp() override {
        DriveRun::SetUp();
        MakeDir("root/PICS");
    }
    // S on CAT.V13 and the menu's item `item`, then `answer` when a question is expected;
    // the main screen afterwards.
    std::vector<std::string> Save(int item, const std::string& answer = {}) {
        std::string keys = "{Down}S";
        for (int i = 1; i < item; ++i) keys += "{Down}";
        keys += "{Enter}" + answer + Text("after.txt") + "{Esc}";
        auto run = Run(keys, "D:\\PICS\\");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(HostFileExists(dir / "tmp/QEL-VPX.$$$"));
        return ReadTextDump(dir / "after.txt");
    }
};

TEST_F(SaveRun, EachScreenImageTypeIsWrittenBesideTheSourceAndListed) {
    std::string picture = Mode13Image([](int i) { return i % 256; });
    WriteHostFile(dir / "root/PICS/CAT.V13", picture);
    struct Case {
        int item;
        const char* file;
        size_t size;
    } cases[] = {
        {3, "CAT.V13", 7 + 64000}, {4, "CAT.V11", 7 + 38400}, {5, "CAT.V02", 7 + 16192}, {6, "CAT.V01", 7 + 16192}};
    for (const Case& c : cases) {
        // Saved as V13, the picture is its own output.
        auto screen = Save(c.item, c.item == 3 ? "Y{Enter}" : "");
        ASSERT_GE(screen.size(), 21u);
        EXPECT_EQ(TrimmedColumns(screen[20], 1, 64), std::string("  Last file was saved as D:\\PICS\\") + c.file);
        EXPECT_EQ(ReadHostFile(dir / (std::string("root/PICS/") + c.file)).size(), c.size) << c.file;
        bool listed = false;
        for (const std::string& row : screen) listed |= Columns(row, 65, 79).find(c.file) != std::string::npos;
        EXPECT_TRUE(listed) << c.file;
        // Saved in its own mode, a screen image is written back unchanged.
        EXPECT_TRUE(ReadHostFile(dir / "root/PICS/CAT.V13") == picture) << c.file;
        // Only CAT.V13 again, so that the first entry after ".." stays the one saved.
        if (c.item != 3) std::remove((dir / (std::string("root/PICS/") + c.file)).c_str());
    }
}

TEST_F(SaveRun, TheRandomPixelsRepeatFromOneRunToTheNext) {
    // Colour 8 is brightness class 1: one pixel of each pair, lit at random.
    WriteHostFile(dir / "root/PICS/CAT.V13", Mode13Image([](int) { return 8; }));
    Save(5);
    std::string first = ReadHostFile(dir / "root/PICS/CAT.V02");
    Save(5, "Y{Enter}");
    EXPECT_EQ(first.size(), 7u + 16192);
    EXPECT_TRUE(ReadHostFile(dir / "root/PICS/CAT.V02") == first);
}

TEST_F(SaveRun, AnExistingOutputIsWrittenOverOnlyAfterY) {
    WriteHostFile(dir / "root/PICS/CAT.V13", Mode13Image([](int i) { return i % 7; }));
    const std::string old = "an older CAT.BMP";
    struct Case {
        const char* answer;
        bool written;
    } cases[] = {
        {"N{Enter}", false}, {"{Enter}", false}, {"yes{Enter}", false}, {"y{Enter}", true}, {"Y{Enter}", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        WriteHostFile(dir / "root/PICS/CAT.BMP", old);
        auto run = Run("{Down}S{Enter}" + Text("ask.txt") + c.answer + Text("after.txt") + "{Esc}", "D:\\PICS\\");
        ASSERT_EQ(run.status, 0) << run.err;
        // The question stands on the status line of the text screen, left of the list.
        auto ask = ReadTextDump(dir / "ask.txt");
        EXPECT_EQ(TrimmedColumns(ask[20], 1, 64), "  CAT.BMP exists - write over it (Y/N)?");
        auto after = ReadTextDump(dir / "after.txt");
        std::string bmp = ReadHostFile(dir / "root/PICS/CAT.BMP");
        if (c.written) {
            EXPECT_EQ(bmp.substr(0, 2), "BM");
            EXPECT_EQ(TrimmedColumns(after[20], 1, 64), "  Last file was saved as D:\\PICS\\CAT.BMP");
        } else {
            EXPECT_EQ(bmp, old);
            EXPECT_EQ(TrimmedColumns(after[20], 1, 64), "  Not saved");
            // Nothing was shown: the panel still knows of no picture.
            EXPECT_EQ(TrimmedColumns(after[15], 1, 64), "  SCREEN MODE                0");
        }
    }
}

TEST_F(SaveRun, ANewOutputIsNotAskedAbout) {
    WriteHostFile(dir / "root/PICS/CAT.V13", Mode13Image([](int i) { return i % 7; }));
    auto screen = Save(1);
    EXPECT_EQ(TrimmedColumns(screen[20], 1, 64), "  Last file was saved as D:\\PICS\\CAT.BMP");
}

// A file of a type the browser does not show leaves the text screen up while the picture
// state still names the last picture's mode; BMP and RGB save that text screen as text.
TEST_F(SaveRun, TheTextScreenOfAnUnsupportedTypeIsSavedAsTextAndTheBrowserGoesOn) {
    WriteHostFile(dir / "root/PICS/A.V13", Mode13Image([](int i) { return i % 256; }));
    WriteHostFile(dir / "root/PICS/NOTES.TXT", std::string("hello\n"));
    struct Case {
        const char* menuKeys;
        const char* file;
    } cases[] = {{"{Enter}", "NOTES.BMP"}, {"{Down}{Enter}", "NOTES.RGB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Mask off, view A.V13 (mode 13) below "..", then S on NOTES.TXT.
        auto run = Run(std::string("M{Down}{Enter}x{Down}S") + c.menuKeys + Text("after.txt") + "{Esc}", "D:\\PICS\\");
        EXPECT_EQ(run.status, 0) << run.err;
        auto screen = ReadTextDump(dir / "after.txt");
        ASSERT_GE(screen.size(), 21u);
        EXPECT_EQ(TrimmedColumns(screen[20], 1, 64), std::string("  Last file was saved as D:\\PICS\\") + c.file);
        std::string saved = ReadHostFile(dir / (std::string("root/PICS/") + c.file));
        ASSERT_GE(saved.size(), 4u);
        if (c.file[6] == 'B') {
            // Two colours, one bit a pixel: the text redrawn in mode 11.
            EXPECT_EQ(saved.substr(0, 2), "BM");
            EXPECT_EQ(static_cast<uint8_t>(saved[28]), 1);
        } else {
            const size_t width = static_cast<uint8_t>(saved[0]) | static_cast<uint8_t>(saved[1]) << 8;
            const size_t height = static_cast<uint8_t>(saved[2]) | static_cast<uint8_t>(saved[3]) << 8;
            EXPECT_EQ(saved.size(), 4 + 3 * width * height);
            EXPECT_GT(width * height, 8u * 16u);  // more than one character cell
        }
    }
}

// A 0 x 0 BMP: the same answer when viewed, when saved from the browser and in a batch,
// and no file written by either.
TEST_F(SaveRun, ABmpOfNoPixelsGetsOneAnswerEverywhere) {
    std::string bmp(54 + 8, '\0');
    bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 62, bmp[14] = 40, bmp[26] = 1, bmp[28] = 1;
    WriteHostFile(dir / "root/PICS/NONE.BMP", bmp);
    const std::string answer = "ERROR: Picture size 0 X 0 holds no pixels";

    // Enter and a key, then S as RGB.
    auto run =
        Run("{Down}{Enter}x" + Text("viewed.txt") + "S{Down}{Enter}" + Text("saved.txt") + "{Esc}", "D:\\PICS\\");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* dump : {"viewed.txt", "saved.txt"}) {
        auto screen = ReadTextDump(dir / dump);
        ASSERT_GE(screen.size(), 21u);
        EXPECT_EQ(TrimmedColumns(screen[20], 1, 64), "  " + answer) << dump;
    }
    EXPECT_FALSE(HostFileExists(dir / "root/PICS/NONE.RGB"));

    // A BMP of negative height (rows top first) is shown and saved.
    std::string topDown = bmp + std::string(4, '\xFF');
    topDown[18] = 32, topDown[22] = '\xFF', topDown[23] = '\xFF', topDown[24] = '\xFF', topDown[25] = '\xFF';
    WriteHostFile(dir / "root/PICS/TOPDOWN.BMP", topDown);
    auto batch = RunQel(
        {"--save", "rgb", "--report", dir / "report.txt", dir / "root/PICS/NONE.BMP", dir / "root/PICS/TOPDOWN.BMP"});
    EXPECT_EQ(batch.status, 1);
    const std::string report = ReadHostFile(dir / "report.txt");
    EXPECT_NE(
        report.find("failed\t" + (dir / "root/PICS/NONE.BMP") + "\t\tNONE.BMP: picture size 0 X 0 holds no pixels\n"),
        std::string::npos)
        << report;
    EXPECT_NE(report.find("saved\t" + (dir / "root/PICS/TOPDOWN.BMP") + "\t"), std::string::npos) << report;
    EXPECT_FALSE(HostFileExists(dir / "root/PICS/NONE.RGB"));
    EXPECT_TRUE(HostFileExists(dir / "root/PICS/TOPDOWN.RGB"));
    EXPECT_TRUE(ReadHostFile(dir / "root/PICS/NONE.BMP") == bmp);
}

}  // namespace
