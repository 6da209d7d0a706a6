// SPDX-License-Identifier: MIT
// E in the browser end to end, headless: the two menus, the effect and the name of the
// saved result on the status line.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drive_run.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::ReadPng;
using testing_support::ReadTextDump;
using testing_support::ScreenImageFile;
using testing_support::TrimmedColumns;
using testing_support::WriteHostFile;

// A mode-13 picture: colour 4 on its left half, black on the right.
std::vector<uint8_t> Mode13Image() {
    std::vector<uint8_t> pixels(64000, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 160; ++x) pixels[y * 320 + x] = 4;
    return ScreenImageFile(0xA000, 64000, pixels);
}

std::vector<uint8_t> TextImage() {
    std::vector<uint8_t> cells;
    for (int i = 0; i < 2000; ++i) cells.push_back('A'), cells.push_back(0x1E);
    return ScreenImageFile(0xB800, 4000, cells);
}

// Down to the item, then Enter.
std::string Choose(int item) {
    std::string keys;
    for (int i = 1; i < item; ++i) keys += "{Down}";
    return keys + "{Enter}";
}

// D:\PICS holds CAT.V13 (the bar stands on it at the start) and TEXT.V00.
class EffectsRun : public testing_support::DriveRun {
protected:
    void SetUp() override {
        DriveRun::SetUp();
        clock = "2026-12-05T09:07:00";  // the 5th at 09:07
        MakeDir("root/PICS");
        WriteHostFile(dir / "root/PICS/CAT.V13", Mode13Image());
        WriteHostFile(dir / "root/PICS/TEXT.V00", TextImage());
    }
    testing_support::RunResult Run(const std::string& keys) { return DriveRun::Run(keys, "D:\\PICS\\"); }
    std::string Status(const std::string& dump) { return TrimmedColumns(ReadTextDump(dir / dump)[20], 1, 64); }
    // The names in D:\PICS besides the two pictures.
    std::vector<std::string> NewFiles() {
        std::vector<std::string> names;
        if (DIR* d = opendir((dir / "root/PICS").c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != ".." && n != "CAT.V13" && n != "TEXT.V00") names.push_back(n);
            }
            closedir(d);
        }
        return names;
    }
};

TEST_F(EffectsRun, OutlineIsSavedUnderTheDateAndTimeBesideThePicture) {
    auto run = Run("x" + Text("menu.txt") + "E" + Text("output.txt") + Choose(6) + Text("effects.txt") + Choose(2) +
                   Text("after.txt") + "{Esc}");
    ASSERT_EQ(run.status, 0) << run.err;
    auto output = ReadTextDump(dir / "output.txt");
    EXPECT_NE(output[8].find("SELECT OUTPUT FILE TYPE"), std::string::npos);
    auto effects = ReadTextDump(dir / "effects.txt");
    EXPECT_NE(effects[9].find("SELECT VIDEO FX"), std::string::npos);
    EXPECT_NE(effects[10].find("QUIT FX"), std::string::npos);
    // Nothing of the first menu is left around the second.
    EXPECT_EQ(effects[8].find("SELECT OUTPUT FILE TYPE"), std::string::npos);
    EXPECT_EQ(Status("after.txt"), "  Last file was saved as D:\\PICS\\FX050907.V01");
    EXPECT_TRUE(HostFileExists(dir / "tmp/QEL-VEC.$$$"));
}

TEST_F(EffectsRun, EnlargementShowsItsFrameThenSaves) {
    auto run = Run("xE" + Choose(3) + Choose(4) + Shot("frame.png") + "9{Right}" + Shot("moved.png") + "{Enter}" +
                   Text("after.txt") + "{Esc}");
    ASSERT_EQ(run.status, 0) << run.err;
    auto frame = ReadPng(dir / "frame.png");
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    // The picture is colour 4 left of x = 160 and black from there; the frame's right
    // side is column 160, its bottom row 100.
    const uint32_t red = 0xAA0000, black = 0;
    for (int y = 110; y < 200; y += 10) EXPECT_EQ(frame.at(80, y), red) << y;
    for (int x = 170; x < 320; x += 10) EXPECT_EQ(frame.at(x, 50), black) << x;
    EXPECT_EQ(frame.at(161, 50), black);
    EXPECT_EQ(frame.at(80, 101), red);
    auto moved = ReadPng(dir / "moved.png");
    // Moved 9 to the right: column 160 is black again, the frame's side at 169.
    EXPECT_EQ(moved.at(160, 50), black);
    EXPECT_EQ(moved.at(170, 50), black);
    EXPECT_EQ(moved.at(0, 50), red);
    EXPECT_EQ(Status("after.txt"), "  Last file was saved as D:\\PICS\\FX050907.V13");
}

TEST_F(EffectsRun, CancellingOrQuitShowsAndSavesNothing) {
    for (const std::string& keys : {std::string("{Esc}"), Choose(2) + "{Esc}", Choose(2) + Choose(1)}) {
        SCOPED_TRACE(keys);
        auto run = Run("xE" + keys + Text("after.txt") + "{Esc}");
        ASSERT_EQ(run.status, 0) << run.err;
        auto after = ReadTextDump(dir / "after.txt");
        EXPECT_EQ(TrimmedColumns(after[14], 1, 64), "  INFORMATION ON PICTURE     ???");
        EXPECT_EQ(TrimmedColumns(after[15], 1, 64), "  SCREEN MODE                0");
        EXPECT_EQ(Status("after.txt"), "");
        EXPECT_TRUE(NewFiles().empty());
        EXPECT_FALSE(HostFileExists(dir / "tmp/QEL-VEC.$$$"));
    }
}

TEST_F(EffectsRun, TextScreenPictureSaysWhyNothingIsSaved) {
    auto run = Run("x{Down}E" + Choose(3) + Choose(2) + Text("after.txt") + "{Esc}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Status("after.txt"), "  Effects need a graphics picture - nothing saved");
    EXPECT_TRUE(NewFiles().empty());
    EXPECT_FALSE(HostFileExists(dir / "tmp/QEL-VEC.$$$"));
}

TEST_F(EffectsRun, ASecondEffectInTheSameMinuteAsksBeforeReplacingTheFirst) {
    const std::string first = "D:\\PICS\\FX050907.V01";
    for (const std::string answer : {"N", "Y"}) {
        SCOPED_TRACE(answer);
        WriteHostFile(dir / "root/PICS/FX050907.V01", std::string("the first result"));
        auto run =
            Run("xE" + Choose(6) + Choose(2) + Text("ask.txt") + answer + "{Enter}" + Text("after.txt") + "{Esc}");
        ASSERT_EQ(run.status, 0) << run.err;
        // Asked on the text screen, before the picture is shown.
        EXPECT_EQ(Status("ask.txt"), "  FX050907.V01 exists - write over it (Y/N)?");
        std::string saved = testing_support::ReadHostFile(dir / "root/PICS/FX050907.V01");
        if (answer == "N") {
            EXPECT_EQ(saved, "the first result");
            EXPECT_EQ(Status("after.txt"), "  Not saved");
            EXPECT_FALSE(HostFileExists(dir / "tmp/QEL-VEC.$$$"));  // the effect never ran
        } else {
            EXPECT_EQ(saved.size(), 7u + 16192);
            EXPECT_EQ(Status("after.txt"), "  Last file was saved as " + first);
        }
    }
}

TEST_F(EffectsRun, AnOutlineWithoutItsPointFileSavesNothing) {
    MakeDir("tmp/QEL-VEC.$$$");  // a folder where the point file should be
    for (int item : {2, 3}) {
        SCOPED_TRACE(item);
        auto run = Run("xE" + Choose(1) + Choose(item) + "x" + Text("after.txt") + "{Esc}");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Status("after.txt"), "  Could not save - C:\\TMP\\QEL-VEC.$$$ could not be opened");
        EXPECT_TRUE(NewFiles().empty());
    }
}

}  // namespace
