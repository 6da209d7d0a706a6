// SPDX-License-Identifier: MIT
// The browser and a file or folder of the user's that it cannot work on: a picture it
// cannot read ends, nothing is saved or worked on from it, a path on an absent drive
// lists nothing; the status line says which and why, and the browser goes on.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drive_run.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::HostFolderNames;
using testing_support::Mode13Image;
using testing_support::ReadHostFile;
using testing_support::ReadTextDump;
using testing_support::TrimmedColumns;
using testing_support::WriteHostFile;

// An 8-bit BMP header whose width needs more than 16 bits, and a few pixels.
std::vector<uint8_t> TooWideBmp() {
    std::vector<uint8_t> file(54 + 1024 + 64, 0);
    file[0] = 'B', file[1] = 'M';
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
    };
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, 40000);
    put32(22, 4);
    file[26] = 1;
    file[28] = 8;
    return file;
}

class UserFileFailure : public testing_support::DriveRun {
protected:
    void SetUp() override {
        DriveRun::SetUp();
        clock = "2026-12-22T09:40:00";
        MakeDir("root/PICS");
        WriteHostFile(dir / "root/PICS/CAT.V13", Mode13Image(1));
        WriteHostFile(dir / "root/PICS/JUNK.BMP", TooWideBmp());
    }
    std::string StatusRow(const std::string& dump) { return TrimmedColumns(ReadTextDump(dir / dump)[20], 1, 64); }
    std::string InfoRow(const std::string& dump, int row = 14) {
        return TrimmedColumns(ReadTextDump(dir / dump)[row], 1, 64);
    }
};

// The list: .., CAT.V13, JUNK.BMP; Home and two Downs put the bar on JUNK.BMP. After the view,
// S (RGB) and E (an outline saved as BMP): no key answers a view, nothing is written,
// and the status line keeps naming the file.
TEST_F(UserFileFailure, ViewSaveAndEffectsEndOnTheStatusLine) {
    const std::string message = "  JUNK.BMP: not a picture of this type (a number out of range)";
    auto run = Run("{Home}{Down}{Down}{Enter}" + Text("view.txt") + "S{Down}{Enter}" + Text("save.txt") +
                       "E{Enter}{Down}{Enter}" + Text("fx.txt") + "{Esc}",
                   "D:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StatusRow("view.txt"), message);
    EXPECT_EQ(InfoRow("view.txt"), "  INFORMATION ON PICTURE     JUNK.BMP");
    EXPECT_EQ(StatusRow("save.txt"), message);
    EXPECT_EQ(StatusRow("fx.txt"), message);
    EXPECT_EQ(HostFolderNames(dir / "root/PICS"), (std::vector<std::string>{"CAT.V13", "JUNK.BMP"}));
    const std::vector<uint8_t> junk = TooWideBmp();
    EXPECT_EQ(ReadHostFile(dir / "root/PICS/JUNK.BMP"), std::string(junk.begin(), junk.end()));
}

// A batch fails such a file with the words the browser shows, and goes on to the next.
TEST_F(UserFileFailure, BatchReportsItAsThatFilesFailure) {
    WriteHostFile(dir / "root/PICS/EMPTY.BLD", std::string());
    MakeDir("out");
    auto run =
        testing_support::RunQel({"--save", "v13", "--jobs", "1", "--out", dir / "out", dir / "root/PICS/JUNK.BMP",
                                 dir / "root/PICS/EMPTY.BLD", dir / "root/PICS/CAT.V13"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qel: " + (dir / "root/PICS/JUNK.BMP") +
                           ": not saved: JUNK.BMP: not a picture of this type (a number out of range)\n"
                           "qel: " +
                           (dir / "root/PICS/EMPTY.BLD") + ": not saved: EMPTY.BLD: the file is cut short\n");
    EXPECT_EQ(HostFolderNames(dir / "out"), std::vector<std::string>{"CAT.V13"});
}

// Q: and A: are not mounted: the command line's folder and the drive menu's first item.
// D:, its fourth, lists again, and the message goes with the folder it spoke of.
TEST_F(UserFileFailure, APathOnAnAbsentDriveIsNamedOnTheStatusLine) {
    auto run = Run(
        Text("start.txt") + "D{Enter}" + Text("menu.txt") + "D{Down}{Down}{Down}{Enter}" + Text("back.txt") + "{Esc}",
        "Q:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StatusRow("start.txt"), "  Invalid drive specification: Q:\\PICS\\");
    EXPECT_EQ(StatusRow("menu.txt"), "  Invalid drive specification: A:\\");
    EXPECT_EQ(StatusRow("back.txt"), "");
    EXPECT_EQ(InfoRow("back.txt", 13), "  D:\\PICS");
}

// A picture the disk will not give (no right to read it; a pipe stands in, as root reads
// any plain file) has its yellow box, and then fails as a damaged one does: nothing is
// saved, and the single view ends with status 1.
TEST_F(UserFileFailure, APictureTheDiskRefusesIsNoPicture) {
    ASSERT_EQ(mkfifo((dir / "root/PICS/PIPE.BMP").c_str(), 0600), 0);
    const std::string message = "  PIPE.BMP: cannot be read (file access error)";
    // .., CAT.V13, JUNK.BMP, PIPE.BMP: S as RGB on the last, a key for the box.
    auto run = Run("{Home}{Down}{Down}{Down}S{Down}{Enter}x" + Text("save.txt") + "{Esc}", "D:\\PICS\\");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StatusRow("save.txt"), message);
    EXPECT_EQ(HostFolderNames(dir / "root/PICS"), (std::vector<std::string>{"CAT.V13", "JUNK.BMP", "PIPE.BMP"}));

    auto view = Run("x", "D:\\PICS\\PIPE.BMP");
    EXPECT_EQ(view.status, 1);
    EXPECT_NE(view.err.find(message.substr(2)), std::string::npos) << view.err;
}

}  // namespace
