// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <unistd.h>

#include "dos_fixture.h"
#include "platform/dos/ram_disk.h"
#include "platform/pc/machine.h"

namespace {

using pc::dos::kRamDiskBytes;

class DosTemp : public dostest::DosTest {
protected:
    // lstat reports on the entry itself, so a link would show its own mode and not its target's.
    // The mask drops the file type bits: 040700 for a folder becomes 0700.
    mode_t modeOf(const std::string& relative) {
        struct stat st;
        EXPECT_EQ(lstat(host(relative).c_str(), &st), 0) << relative;
        return st.st_mode & 07777;
    }

    std::string readDos(const std::string& name) {
        pc::FileNumber f = pc::openBinary(name);
        if (f == 0) return "(not opened)";
        std::string bytes(static_cast<size_t>(pc::fileLength(f)), '\0');
        pc::readBytes(f, reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
        pc::closeFile(f);
        return bytes;
    }

    void writeDos(const std::string& name, const std::string& text) {
        pc::FileNumber f = pc::openOutput(name);
        // Number 0 means that the open failed. Stopping here leaves that one error in the list,
        // which the callers compare exactly.
        if (f == 0) return;
        pc::writeText(f, text);
        pc::closeFile(f);
    }
};

// By default the program's own files are the emulated PC's: on its RAM disk, read and
// written as any file, with nothing on the host, and no home or runtime folder needed.
TEST_F(DosTemp, OwnFilesLiveOnTheRamDisk) {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("HOME", "/nonexistent", 1);
    EXPECT_EQ(pc::temporaryFolderProblem(), "");
    writeDos("C:\\TMP\\QEL-TMP.$$$", "listing");
    writeDos("c:\\tmp\\qel-vpx.$$$", "pixels");
    writeDos("C:\\PICS\\..\\TMP\\QEL-VEC.$$$", "points");
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(readDos("C:\\TMP\\QEL-TMP.$$$"), "listing");
    EXPECT_EQ(readDos("C:\\TMP\\QEL-VPX.$$$"), "pixels");
    EXPECT_EQ(readDos("C:\\TMP\\QEL-VEC.$$$"), "points");
    EXPECT_TRUE(pc::fileExists("C:\\TMP\\QEL-TMP.$$$"));
    EXPECT_FALSE(hostExists("run/qel"));
    EXPECT_FALSE(hostExists("home/.cache"));
    EXPECT_NE(access("/tmp/QEL-TMP.$$$", F_OK), 0);
    EXPECT_EQ(pc::hostPath("C:\\TMP\\QEL-TMP.$$$"), "");                  // it has none
    EXPECT_EQ(pc::hostPath("C:\\TMP\\QELNONE.TXT"), "/tmp/QELNONE.TXT");  // the rest is /tmp

    // Byte access writes over the start and keeps the rest; text output empties it.
    pc::FileNumber f = pc::openBinary("C:\\TMP\\QEL-VEC.$$$");
    pc::writeBytes(f, reinterpret_cast<const uint8_t*>("PO"), 2);
    pc::closeFile(f);
    EXPECT_EQ(readDos("C:\\TMP\\QEL-VEC.$$$"), "POints");
    writeDos("C:\\TMP\\QEL-VEC.$$$", "new");
    EXPECT_EQ(readDos("C:\\TMP\\QEL-VEC.$$$"), "new");

    EXPECT_TRUE(pc::deleteFile("C:\\TMP\\QEL-VPX.$$$"));
    EXPECT_FALSE(pc::fileExists("C:\\TMP\\QEL-VPX.$$$"));
    EXPECT_FALSE(pc::deleteFile("C:\\TMP\\QEL-VPX.$$$"));
    EXPECT_EQ(pc::openInput("C:\\TMP\\QEL-VPX.$$$"), 0);
    f = pc::openRead("C:\\TMP\\QEL-VPX.$$$");  // reads as empty, and makes none
    EXPECT_EQ(pc::fileLength(f), 0);
    pc::closeFile(f);
    EXPECT_FALSE(pc::fileExists("C:\\TMP\\QEL-VPX.$$$"));
    EXPECT_EQ(takeErrors(), (std::vector<int>{53, 53}));
}

// The disk holds its bound and no more: the write that would pass it is disk full, and
// the failed file is named for the error box. Deleting a file gives its room back.
TEST_F(DosTemp, TheRamDiskIsBounded) {
    const std::vector<uint8_t> block(1 << 20, 0x5A);
    pc::FileNumber f = pc::openBinary("C:\\TMP\\QEL-VEC.$$$");
    int64_t blocks = kRamDiskBytes / static_cast<int64_t>(block.size());
    for (int64_t i = 0; i < blocks; ++i) pc::writeBytes(f, block.data(), static_cast<int32_t>(block.size()));
    pc::closeFile(f);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(pc::takeFailedOwnFile(61), "");

    // One byte more, through each way of writing: a file's bytes, a listing.
    f = pc::openOutput("C:\\TMP\\QEL-VPX.$$$");
    pc::writeText(f, "x");
    pc::closeFile(f);
    EXPECT_EQ(takeErrors(), std::vector<int>{61});
    EXPECT_EQ(pc::takeFailedOwnFile(61), "C:\\TMP\\QEL-VPX.$$$");
    EXPECT_EQ(pc::takeFailedOwnFile(61), "");  // taken once
    writeDos("C:\\TMP\\QEL-TMP.$$$", "old listing");
    takeErrors();
    pc::runCommand("DIR D:\\ > C:\\TMP\\QEL-TMP.$$$");
    EXPECT_EQ(takeErrors(), std::vector<int>{61});
    EXPECT_EQ(pc::takeFailedOwnFile(61), "C:\\TMP\\QEL-TMP.$$$");
    EXPECT_FALSE(pc::fileExists("C:\\TMP\\QEL-TMP.$$$"));  // never the older one

    EXPECT_TRUE(pc::deleteFile("C:\\TMP\\QEL-VEC.$$$"));
    pc::runCommand("DIR D:\\ > C:\\TMP\\QEL-TMP.$$$");
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_NE(readDos("C:\\TMP\\QEL-TMP.$$$").find("Directory of D:\\"), std::string::npos);
}

// A machine's RAM disk is its own: a new one starts empty.
TEST_F(DosTemp, ANewMachineStartsWithAnEmptyRamDisk) {
    writeDos("C:\\TMP\\QEL-TMP.$$$", "listing");
    {
        pc::Machine other(pc::DisksOf{pc::currentMachine()});
        pc::MachineScope scope(other);
        EXPECT_FALSE(pc::fileExists("C:\\TMP\\QEL-TMP.$$$"));
    }
    EXPECT_TRUE(pc::fileExists("C:\\TMP\\QEL-TMP.$$$"));
}

// A folder others could read, write or swap holds none of our files: the run is refused
// with one line that says why.
TEST_F(DosTemp, AFolderThatIsNotPrivateIsRefused) {
    makeDir("elsewhere");
    makeDir("open");
    // The mode given to mkdir is cut by the umask, while chmod sets exactly 0777.
    ASSERT_EQ(chmod(host("open").c_str(), 0777), 0);
    makeDir("open/qel");
    // The folder itself has the right mode, so only its open parent can be the reason for the
    // refusal.
    ASSERT_EQ(chmod(host("open/qel").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(host("wide").c_str(), 0755), 0);
    ASSERT_EQ(symlink(host("elsewhere").c_str(), host("link").c_str()), 0);
    struct Case {
        const char* folder;
        const char* problem;
    };
    const Case cases[] = {
        {"wide", "has mode 0755, not 0700"},
        {"link", "is a link"},
        {"open/qel", "lies in " /* the open folder */},
    };
    for (const Case& c : cases) {
        pc::setTempFolder(host(c.folder));
        std::string problem = pc::temporaryFolderProblem();
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the message begins with this text. For "wide" it must begin with the folder's path
        // and go on with "has mode 0755, not 0700".
        EXPECT_EQ(problem.rfind("the temporary folder " + host(c.folder) + " " + c.problem, 0), 0u) << problem;
        writeDos("C:\\TMP\\QEL-TMP.$$$", "x");
        EXPECT_EQ(takeErrors(), std::vector<int>{76}) << c.folder;
    }
    // The loop leaves open/qel set as the folder, and its message must name the parent, not the
    // folder itself.
    EXPECT_NE(pc::temporaryFolderProblem().find(host("open") + ", which other users can change"), std::string::npos);
    EXPECT_FALSE(hostExists("elsewhere/QEL-TMP.$$$"));
    EXPECT_FALSE(hostExists("wide/QEL-TMP.$$$"));
    EXPECT_FALSE(hostExists("open/qel/QEL-TMP.$$$"));
    EXPECT_EQ(modeOf("wide"), 0755u);  // left as it is
}

// A named folder is made by the first write into it: looking makes nothing.
TEST_F(DosTemp, AMadeFolderIsMadeByTheFirstWrite) {
    static std::string made;
    made = host("made");
    pc::setTempFolderMaker([]() {
        mkdir(made.c_str(), 0700);
        return made;
    });
    EXPECT_EQ(pc::temporaryFolderProblem(), "");
    EXPECT_FALSE(pc::fileExists("C:\\TMP\\QEL-TMP.$$$"));
    EXPECT_FALSE(hostExists("made"));

    writeDos("C:\\TMP\\QEL-TMP.$$$", "x");
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(modeOf("made"), 0700u);
    EXPECT_EQ(readHost("made/QEL-TMP.$$$"), "x");
}

TEST_F(DosTemp, APlantedLinkIsNeverFollowed) {
    ASSERT_EQ(mkdir(host("mine").c_str(), 0700), 0);
    pc::setTempFolder(host("mine"));
    makeFile("victim", "safe");
    ASSERT_EQ(symlink(host("victim").c_str(), host("mine/QEL-VEC.$$$").c_str()), 0);

    writeDos("C:\\TMP\\QEL-VEC.$$$", "overwritten");
    pc::openBinary("C:\\TMP\\QEL-VEC.$$$");
    pc::openInput("C:\\TMP\\QEL-VEC.$$$");
    pc::runCommand("DIR D:\\ > C:\\TMP\\QEL-VEC.$$$");
    EXPECT_EQ(takeErrors(), (std::vector<int>{75, 75, 75, 75}));
    EXPECT_EQ(readHost("victim"), "safe");
}

TEST_F(DosTemp, APrivateNamedFolderIsUsedAsItIs) {
    ASSERT_EQ(mkdir(host("mine").c_str(), 0700), 0);
    pc::setTempFolder(host("mine"));
    EXPECT_EQ(pc::temporaryFolderProblem(), "");
    writeDos("C:\\TMP\\QEL-TMP.$$$", "x");
    EXPECT_EQ(readHost("mine/QEL-TMP.$$$"), "x");
    // The named folder takes the place of the default one, which is therefore not even made.
    EXPECT_FALSE(hostExists("run/qel"));
}

TEST_F(DosTemp, AMissingNamedFolderIsAMissingTmp) {
    pc::setTempFolder(host("missing"));
    writeDos("C:\\TMP\\QEL-VPX.$$$", "x");
    pc::deleteFile("C:\\TMP\\QEL-VPX.$$$");
    // The listing cannot be written, and reading it fails as a missing folder does.
    pc::runCommand("DIR D:\\ > C:\\TMP\\QEL-TMP.$$$");
    pc::openInput("C:\\TMP\\QEL-TMP.$$$");
    // One error for each of the four calls: the write, the delete, the redirected listing and the
    // read.
    EXPECT_EQ(takeErrors(), (std::vector<int>{76, 76, 76, 76}));
    EXPECT_EQ(pc::temporaryFolderProblem(), "");  // a missing C:\\TMP, with its consequences
    EXPECT_FALSE(hostExists("missing"));
}

}  // namespace
