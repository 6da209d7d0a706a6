// SPDX-License-Identifier: MIT
// The whole program over hostile folders and command lines: names that fold onto each
// other, hidden folders, links, a ">" in a path, very long paths, an unsafe temporary
// folder. Each run must reach the file the user named, or none.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drive_run.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::Mode13Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::ReadTextDump;
using testing_support::RunQel;
using testing_support::TrimmedColumns;
using testing_support::WriteHostFile;

class HostileFolders : public testing_support::DriveRun {
protected:
    void SetUp() override {
        DriveRun::SetUp();
        clock = "2026-12-22T09:40:00";
    }
};

// Del on CAT.V13, then Enter on CAT~1.V13: the one shown as CAT~1.V13 is still there.
TEST_F(HostileFolders, FoldedNamesDeleteAndViewTheFilesShown) {
    MakeDir("root/PICS");
    for (const char* name : {"Cat.v13", "cat.v13", "dog.v13"}) {
        WriteHostFile(dir / ("root/PICS/" + std::string(name)), Mode13Image(1));
    }
    auto run = Run("{Home}{Down}{Del}Y{Enter}{Down}{Enter} {Esc}", "D:\\PICS\\");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(HostFileExists(dir / "root/PICS/Cat.v13"));
    EXPECT_TRUE(HostFileExists(dir / "root/PICS/cat.v13"));
    EXPECT_TRUE(HostFileExists(dir / "root/PICS/dog.v13"));
}

TEST_F(HostileFolders, AGreaterThanSignInAPathRedirectsNothing) {
    MakeDir("root/SOME");
    MakeDir("root/SOME/DIR");
    MakeDir("work");
    WriteHostFile(dir / "work/VICTIM.TXT", std::string("keep me"));
    auto run = Run(Text("list.txt") + "{Esc}", "D:\\SOME\\DIR>VICTIM.TXT \\", dir / "work");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadHostFile(dir / "work/VICTIM.TXT"), "keep me");
    auto dump = ReadTextDump(dir / "list.txt");
    ASSERT_GE(dump.size(), 24u);
    for (int row = 3; row < 23; ++row) EXPECT_EQ(TrimmedColumns(dump[row], 65, 79), "") << row;
}

// A hidden folder beside Pics and pics is reached by a path that names it.
TEST_F(HostileFolders, AHiddenFolderIsReachedByItsPath) {
    for (const char* name : {"root/x", "root/x/.pics", "root/x/Pics", "root/x/pics"}) MakeDir(name);
    WriteHostFile(dir / "root/x/.pics/hidden.v13", Mode13Image(1));
    WriteHostFile(dir / "root/x/Pics/upper.v13", Mode13Image(1));
    WriteHostFile(dir / "root/x/pics/lower.v13", Mode13Image(1));
    auto run = Run(Text("list.txt") + "{Esc}", dir / "root/x/.pics/");
    EXPECT_EQ(run.status, 0) << run.err;
    auto dump = ReadTextDump(dir / "list.txt");
    ASSERT_GE(dump.size(), 24u);
    std::string list;
    for (int row = 3; row < 23; ++row) list += TrimmedColumns(dump[row], 65, 79) + "|";
    EXPECT_NE(list.find("HIDDEN.V13"), std::string::npos) << list;
    EXPECT_EQ(list.find("LOWER.V13"), std::string::npos) << list;
    EXPECT_EQ(TrimmedColumns(dump[13], 1, 13), "  D:\\X\\PICS~2");

    run = Run(std::string("{Shot:") + (dir / "view.png") + "} ", dir / "root/x/.pics/hidden.v13");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadPng(dir / "view.png").width, 320);
}

// The program sees the name the user gave, not the name a link points to.
TEST_F(HostileFolders, ALinkOnTheCommandLineOpensUnderItsOwnName) {
    WriteHostFile(dir / "root/picture.data", Mode13Image(1));
    ASSERT_EQ(symlink("picture.data", (dir / "root/pic.v13").c_str()), 0);
    auto run = Run(std::string("{Shot:") + (dir / "view.png") + "} ", dir / "root/pic.v13");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadPng(dir / "view.png").width, 320);
}

// However long the path, every row holds only what fits on it, and the screen never
// scrolls: two passes show the same screen, the drive menu its title and drives.
TEST_F(HostileFolders, ALongPathIsCutToItsRow) {
    std::string host = "root", dos = "D:";
    for (int i = 0; i < 40; ++i) {
        host += "/FOLDER" + std::to_string(i % 10);
        dos += "\\FOLDER" + std::to_string(i % 10);
        MakeDir(host);
    }
    auto run = Run(Text("a.txt") + "{Left}" + Text("b.txt") + "D" + Text("menu.txt") + "{Esc}{Esc}", dos + "\\");
    EXPECT_EQ(run.status, 0) << run.err;
    auto a = ReadTextDump(dir / "a.txt"), b = ReadTextDump(dir / "b.txt");
    ASSERT_EQ(a.size(), 25u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(TrimmedColumns(a[12], 1, 64), "  DRIVE:\\PATH\\FILE -:");
    EXPECT_EQ(TrimmedColumns(a[13], 1, 64), ("  " + dos).substr(0, 64));
    EXPECT_EQ(TrimmedColumns(a[14], 1, 24), "  INFORMATION ON PICTURE");

    auto menu = ReadTextDump(dir / "menu.txt");
    std::string shown;
    for (const std::string& row : menu) shown += row + "\n";
    EXPECT_NE(shown.find("SELECT DRIVE\\PATH"), std::string::npos) << shown;
    for (const char* drive : {" A:\\ ", " C:\\ ", " E:\\ "}) {
        EXPECT_NE(shown.find(drive), std::string::npos) << drive << "\n" << shown;
    }
    EXPECT_NE(shown.find(" " + dos.substr(0, 60)), std::string::npos) << shown;
}

TEST_F(HostileFolders, ATemporaryFolderOthersCouldChangeIsRefused) {
    mkdir((dir / "open").c_str(), 0755);
    chmod((dir / "open").c_str(), 0755);
    auto run = RunQel({"--frontend", "headless", "--tmp", dir / "open", "--keys", "{Esc}"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qel: the temporary folder " + (dir / "open") + " has mode 0755, not 0700\n");

    ASSERT_EQ(symlink((dir / "tmp").c_str(), (dir / "link").c_str()), 0);
    run = RunQel({"--frontend", "headless", "--tmp", dir / "link", "--keys", "{Esc}"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qel: the temporary folder " + (dir / "link") + " is a link\n");
}

}  // namespace
