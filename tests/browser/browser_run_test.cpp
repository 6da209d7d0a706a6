// SPDX-License-Identifier: MIT
// The browser run end to end, headless: the main screen row by row and the keys of the
// main loop, looked at through {Text:} dumps and screenshots.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/drive_run.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::ColoursOfCell;
using testing_support::Columns;
using testing_support::HostFileExists;
using testing_support::Mode13Image;
using testing_support::ReadPng;
using testing_support::ReadTextDump;
using testing_support::Rgb;
using testing_support::RunQel;
using testing_support::TrimmedColumns;
using testing_support::WriteHostFile;

constexpr uint32_t kYellow = Rgb(63, 63, 21), kLightRed = Rgb(63, 21, 21), kBlack = 0, kLightGreen = Rgb(21, 63, 21),
                   kLightBlue = Rgb(21, 21, 63);

// D: holds PICS with two pictures, a text file and a directory OLD (with one picture).
class Browser : public testing_support::DriveRun {
protected:
    void SetUp() override {
        DriveRun::SetUp();
        clock = "2026-12-22T09:40:00";
        MakeDir("root/PICS");
        MakeDir("root/PICS/OLD");
        WriteHostFile(dir / "root/PICS/CAT.V13", Mode13Image(1));
        WriteHostFile(dir / "root/PICS/DOG.V01", std::vector<uint8_t>(7, 0));
        WriteHostFile(dir / "root/PICS/NOTES.TXT", std::string("notes"));
        WriteHostFile(dir / "root/PICS/OLD/HOUSE.V13", Mode13Image(1));
    }

    std::vector<std::string> Dump(const std::string& name) { return ReadTextDump(dir / name); }
};

// Rows 1 to 21 of the left side, trailing blanks removed.
std::vector<std::string> LeftRows(const std::vector<std::string>& dump) {
    std::vector<std::string> rows;
    for (int r = 0; r < 21 && r < static_cast<int>(dump.size()); ++r) rows.push_back(TrimmedColumns(dump[r], 1, 64));
    return rows;
}

const std::vector<std::string> kDirectoryCommands = {"  <\u2500\u2518 MOVE INTO NEW DIRECTORY", "", "", "", "", ""};
const std::vector<std::string> kFileCommands = {"  <\u2500\u2518 VIEW PICTURE (Until keypress)",
                                                "  E   EFFECTS",
                                                "  S   SAVE PICTURE to BMP,RGB,VXX",
                                                "",
                                                "",
                                                "  DEL DELETE FILE"};

std::vector<std::string> ExpectedLeft(const std::vector<std::string>& commands, const std::string& row14,
                                      const std::vector<std::string>& info, const std::string& status) {
    std::vector<std::string> rows = {"", "", " KEY  TASK", "  D   CHANGE DRIVE", "  M   FILE MASK    ON"};
    rows.insert(rows.end(), commands.begin(), commands.end());
    rows.push_back("  ESC QUIT PROGRAM");
    rows.push_back("  DRIVE:\\PATH\\FILE -:");
    rows.push_back(row14);
    rows.insert(rows.end(), info.begin(), info.end());
    rows.push_back(status);
    return rows;
}

// A row of the picture information: the label, then the value from column 29.
std::string Info(std::string label, const std::string& value) {
    label.resize(28, ' ');
    return label + value;
}

const std::vector<std::string> kNoPicture = {
    Info("  INFORMATION ON PICTURE", " ???"),
    Info("  SCREEN MODE", " 0"),
    Info("  SCREEN DIMENSIONS", " 0 X 0 X 0 Colours"),
    Info("  PICTURE DIMENSIONS", " 0 X 0 X 0"),
    Info("  MONO CHROME", " X"),
    Info("  NEW PALETTE", " X"),
};

TEST_F(Browser, MainScreenRowByRow) {
    std::string keys = "{Now}" + Text("first.txt") + "x" + Text("file.txt") + Shot("file.png") + "{Up}" +
                       Text("dir.txt") + "{Down}{Enter}" + Shot("view.png") + "x" + Text("viewed.txt") + "{Up}{Del}" +
                       Text("status.txt") + Shot("status.png") + "{Esc}";
    auto run = Run(keys, "D:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;

    // The first pass draws the directory variant: nothing is selected yet.
    auto first = Dump("first.txt");
    ASSERT_EQ(first.size(), 25u);
    EXPECT_EQ(Columns(first[0], 1, 80).substr(0, 5), " QEL ");
    EXPECT_EQ(Columns(first[0], 70, 77), "09:40:00");
    auto left = LeftRows(first);
    left[0] = "";
    EXPECT_EQ(left, ExpectedLeft(kDirectoryCommands, "  D:\\PICS\\", kNoPicture, ""));

    // The listing: "..", CAT.V13, DOG.V01, OLD (mask on: no NOTES.TXT); the bar on entry 1.
    auto file = Dump("file.txt");
    left = LeftRows(file);
    left[0] = "";
    EXPECT_EQ(left, ExpectedLeft(kFileCommands, "  D:\\PICS\\CAT.V13", kNoPicture, ""));
    EXPECT_EQ(Columns(file[2], 65, 79), " FILE LIST     ");
    const char* entries[] = {" ..            ", " CAT.V13       ", " DOG.V01       ", " OLD           "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Columns(file[3 + i], 65, 79), entries[i]) << i;
    EXPECT_EQ(Columns(file[7], 65, 79), std::string(15, ' '));
    auto shot = ReadPng(dir / "file.png");
    ASSERT_EQ(shot.width, 720);
    EXPECT_EQ(ColoursOfCell(shot, 4, 67).foreground, kYellow);    // ".." a directory
    EXPECT_EQ(ColoursOfCell(shot, 5, 67).background, kLightRed);  // the bar on a file
    EXPECT_EQ(ColoursOfCell(shot, 5, 67).foreground, kBlack);
    EXPECT_EQ(ColoursOfCell(shot, 6, 67).foreground, kLightRed);
    EXPECT_EQ(ColoursOfCell(shot, 3, 4).foreground, kLightGreen);      // the commands
    EXPECT_EQ(ColoursOfCell(shot, 13, 4).foreground, kLightBlue);      // path and information
    EXPECT_EQ(ColoursOfCell(shot, 1, 2).background, Rgb(21, 63, 63));  // title: black on light cyan

    // Up selects "..": the directory variant, and the path row shows the name padded to 12.
    auto dirDump = Dump("dir.txt");
    EXPECT_EQ(Columns(dirDump[13], 1, 22), "  D:\\PICS\\.." + std::string(10, ' '));
    left = LeftRows(dirDump);
    left[0] = "";
    EXPECT_EQ(left, ExpectedLeft(kDirectoryCommands, "  D:\\PICS\\..", kNoPicture, ""));

    // The picture while it is viewed, then the panel describes it.
    auto view = ReadPng(dir / "view.png");
    EXPECT_EQ(view.width, 320);
    EXPECT_EQ(view.at(10, 10), Rgb(0, 0, 42));
    auto viewed = LeftRows(Dump("viewed.txt"));
    std::vector<std::string> info(viewed.begin() + 14, viewed.begin() + 20);
    EXPECT_EQ(info, (std::vector<std::string>{
                        Info("  INFORMATION ON PICTURE", " CAT.V13"),
                        Info("  SCREEN MODE", " 13"),
                        Info("  SCREEN DIMENSIONS", " 320 X 200 X 256 Colours"),
                        Info("  PICTURE DIMENSIONS", " 320 X 200 X 256"),
                        Info("  MONO CHROME", " X"),
                        Info("  NEW PALETTE", " X"),
                    }));

    // Del on a directory: a beep and the status line, in colour 1 at second 0.
    auto status = Dump("status.txt");
    EXPECT_EQ(TrimmedColumns(status[20], 1, 64), "  Can't delete directory");
    EXPECT_EQ(ColoursOfCell(ReadPng(dir / "status.png"), 21, 3).foreground, Rgb(0, 0, 42));
}

TEST_F(Browser, ALongStatusIsCutBeforeTheFileList) {
    const std::string folder = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD";
    MakeDir("root/AAAAAAAA");
    MakeDir("root/AAAAAAAA/BBBBBBBB");
    MakeDir("root/AAAAAAAA/BBBBBBBB/CCCCCCCC");
    MakeDir("root/" + folder);
    WriteHostFile(dir / ("root/" + folder + "/CAT.V13"), Mode13Image(1));
    // S on CAT.V13 as V01; the dump is taken with the status written and the list not yet.
    auto run = Run("{Down}S{Down}{Down}{Down}{Down}{Down}{Enter}" + Text("after.txt") + "{Esc}",
                   "D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\");
    ASSERT_EQ(run.status, 0) << run.err;
    auto after = Dump("after.txt");
    std::string status = "  Last file was saved as D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\CAT.V01";
    EXPECT_EQ(Columns(after[20], 1, 64), status.substr(0, 64));
    EXPECT_EQ(Columns(after[20], 65, 80), std::string(16, ' '));
}

// The path row is cut there too: a deep folder's path never runs into the list.
TEST_F(Browser, ALongPathIsCutBeforeTheFileList) {
    std::string folder = "root", dos = "D:";
    for (char c = 'A'; c <= 'G'; ++c) {
        folder += "/" + std::string(8, c);
        dos += "\\" + std::string(8, c);
        MakeDir(folder);
    }
    WriteHostFile(dir / (folder + "/CAT.V13"), Mode13Image(1));
    auto run = Run("{Down}" + Text("path.txt") + "{Esc}", dos + "\\");
    ASSERT_EQ(run.status, 0) << run.err;
    auto path = Dump("path.txt");
    EXPECT_EQ(Columns(path[13], 1, 64), ("  " + dos + "\\CAT.V13").substr(0, 64));
    EXPECT_EQ(Columns(path[13], 65, 80), std::string(16, ' '));
}

TEST_F(Browser, AFolderLargerThanTheListSaysSoUntilASaveReports) {
    MakeDir("root/MANY");
    WriteHostFile(dir / "root/MANY/CAT.V13", Mode13Image(1));
    for (int i = 0; i < 299; ++i) WriteHostFile(dir / ("root/MANY/F" + std::to_string(100 + i) + ".V01"), "");
    auto run = Run(Text("arrive.txt") + "{Home}{Down}S{Enter}" + Text("saved.txt") + "{Esc}", "D:\\MANY\\");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TrimmedColumns(Dump("arrive.txt")[20], 1, 64),
              "  255 of 300 files listed - switch the mask or use a subfolder");
    // Listed again after the save, the folder is still too large; the status keeps the save's words.
    EXPECT_EQ(TrimmedColumns(Dump("saved.txt")[20], 1, 64), "  Last file was saved as D:\\MANY\\CAT.BMP");
}

TEST_F(Browser, StatusColourFollowsTheSeconds) {
    // The last digit of the seconds plus 1: second 7 gives colour 8, dark grey.
    auto run = RunQel({"--frontend", "headless", "--clock", "2026-12-22T09:40:07", "--tmp", dir / "tmp", "--drive",
                       "D=" + (dir / "root"), "--keys", "{Up}{Del}" + Shot("grey.png") + "{Esc}", "D:\\PICS\\"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ColoursOfCell(ReadPng(dir / "grey.png"), 21, 3).foreground, Rgb(21, 21, 21));
}

TEST_F(Browser, EffectsAndSaveNeedAFile) {
    std::string keys =
        "{Up}E" + Text("effects.txt") + "xS" + Text("save.txt") + "x{Down}E" + Text("later.txt") + "x{Esc}{Esc}";
    auto run = Run(keys, "D:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"effects.txt", "save.txt"}) {
        auto box = Dump(name);
        EXPECT_NE(box[9].find("ERROR"), std::string::npos) << name;
        EXPECT_NE(box[10].find("No file selected"), std::string::npos) << name;
    }
    // On a file the effects menu is asked for instead of the refusal (ESC cancels it).
    EXPECT_EQ(Dump("later.txt")[10].find("No file selected"), std::string::npos);
}

// With the mask off the listing's empty line is an entry without a name: S and E on it
// refuse as on a directory (a save of it ended the run with a bad file name).
TEST_F(Browser, SaveAndEffectsRefuseTheEntryWithNoName) {
    auto run = Run("M{Home}S" + Text("save.txt") + "xE" + Text("effects.txt") + "x{Esc}", "D:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"save.txt", "effects.txt"}) {
        auto box = Dump(name);
        EXPECT_EQ(TrimmedColumns(box[13], 1, 64), "  D:\\PICS\\") << name;
        EXPECT_NE(box[10].find("No file selected"), std::string::npos) << name;
    }
}

TEST_F(Browser, DotDotDoesNothingWhenTheOnlyBackslashIsTheFirst) {
    auto run = RunQel({"--frontend", "headless", "--tmp", dir / "tmp", "--drive", "C=" + (dir / "root"), "--keys",
                       "{Up}{Enter}" + Text("still.txt") + "{Esc}", "\\PICS\\"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TrimmedColumns(Dump("still.txt")[13], 1, 64), "  \\PICS\\..");
}

TEST_F(Browser, DotDotClimbsToTheDrive) {
    auto run = Run(Text("old.txt") + "{Enter}" + Text("pics.txt") + "{Up}{Enter}" + Text("root.txt") + "{Esc}",
                   "D:\\PICS\\OLD\\");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TrimmedColumns(Dump("old.txt")[13], 1, 64), "  D:\\PICS\\OLD\\..");
    EXPECT_EQ(TrimmedColumns(Dump("pics.txt")[13], 1, 64), "  D:\\PICS\\CAT.V13");
    auto root = Dump("root.txt");
    EXPECT_EQ(TrimmedColumns(root[13], 1, 64), "  D:\\PICS");
    EXPECT_EQ(Columns(root[3], 65, 79), " PICS          ");
}

TEST_F(Browser, DriveMenuWithHistory) {
    // D twice without choosing: the first two history items hold the same path.
    std::string keys =
        "D{Esc}D" + Text("menu.txt") + "{Down}{Down}{Down}{Down}{Down}{Enter}" + Text("after.txt") + "{Esc}";
    auto run = Run(keys, "D:\\PICS\\OLD\\");
    ASSERT_EQ(run.status, 0) << run.err;
    auto menu = Dump("menu.txt");
    // Title on row 8, items 1 to 8 on rows 9 to 16.
    EXPECT_NE(menu[7].find(" SELECT DRIVE\\PATH "), std::string::npos);
    EXPECT_NE(menu[8].find(" A:\\ "), std::string::npos);
    EXPECT_NE(menu[12].find(" E:\\ "), std::string::npos);
    EXPECT_NE(menu[13].find(" D:\\PICS\\OLD"), std::string::npos);
    EXPECT_NE(menu[14].find(" D:\\PICS\\OLD"), std::string::npos);
    // Item 6, the newest history path, is chosen.
    EXPECT_EQ(TrimmedColumns(Dump("after.txt")[13], 1, 64), "  D:\\PICS\\OLD\\..");
}

TEST_F(Browser, DeleteAsksAndOnlyYDeletes) {
    std::string keys = "{Del}yes{Enter}" + Text("yes.txt") + "{Del}{Enter}{Del}y{Enter}" + Text("deleted.txt") +
                       Shot("deleted.png") + "{Enter}{Del}" + Text("again.txt") + "{Esc}";
    auto run = Run(keys, "D:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Columns(Dump("yes.txt")[4], 65, 79), " CAT.V13       ");
    EXPECT_FALSE(HostFileExists(dir / "root/PICS/CAT.V13"));
    EXPECT_TRUE(HostFileExists(dir / "root/PICS/DOG.V01"));
    EXPECT_EQ(Columns(Dump("deleted.txt")[4], 65, 79), "  - DELETED -  ");
    auto shot = ReadPng(dir / "deleted.png");
    EXPECT_EQ(ColoursOfCell(shot, 5, 68).background, kLightRed);
    // Enter on the deleted entry does nothing; Del on it is refused.
    EXPECT_EQ(TrimmedColumns(Dump("again.txt")[20], 1, 64), "  Can't delete");
}

TEST_F(Browser, DeletingAReadOnlyFileShowsTheYellowBoxAndGoesOn) {
    chmod((dir / "root/PICS/CAT.V13").c_str(), 0444);
    std::string keys = "{Del}y{Enter}" + Text("box.txt") + Shot("box.png") + "x" + Text("after.txt") + "{Esc}";
    auto run = Run(keys, "D:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;
    auto box = Dump("box.txt");
    EXPECT_NE(box[9].find("FILE ACCESS ERROR"), std::string::npos);
    EXPECT_NE(box[10].find("Error number 75"), std::string::npos);
    auto shot = ReadPng(dir / "box.png");
    EXPECT_EQ(ColoursOfCell(shot, 10, 40).background, kYellow);
    EXPECT_TRUE(HostFileExists(dir / "root/PICS/CAT.V13"));
    EXPECT_EQ(Columns(Dump("after.txt")[4], 65, 79), " CAT.V13       ");
}

TEST_F(Browser, MissingTempFolderIsFatal) {
    auto run = RunQel({"--frontend", "headless", "--tmp", dir / "no-such-folder", "--drive", "D=" + (dir / "root"),
                       "--keys", "{Esc}", "D:\\PICS\\"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error number 76"), std::string::npos) << run.err;
}

TEST_F(Browser, NoArgumentListsTheRootOfTheCurrentDrive) {
    auto run = RunQel({"--frontend", "headless", "--tmp", dir / "tmp", "--keys", Text("root.txt") + "{Esc}"},
                      dir / "root/PICS");
    ASSERT_EQ(run.status, 0) << run.err;
    auto root = Dump("root.txt");
    EXPECT_EQ(Columns(root[13], 1, 5), "  C:\\");
}

}  // namespace
