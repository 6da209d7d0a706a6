// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <unistd.h>

#include "dos_fixture.h"

namespace {

// Checks where the program's own scratch files, DOS names such as C:\TMP\QEL-TMP.$$$, end up on
// the host. Each test sets up folders, modes or links in the fixture's host tree, goes through the
// pc calls with DOS names, and then looks at the host side again. The folder is qel below the
// runtime folder, or below ~/.cache without one, unless setTempFolder names another. takeErrors
// hands over the DOS error numbers gathered so far and empties the list, so each comparison covers
// just the calls since the one before.
class DosTemp : public dostest::DosTest {
protected:
    // lstat reports on the entry itself, so a link would show its own mode and not its target's.
    // The mask drops the file type bits: 040700 for a folder becomes 0700.
    mode_t modeOf(const std::string& relative) {
        struct stat st;
        EXPECT_EQ(lstat(host(relative).c_str(), &st), 0) << relative;
        return st.st_mode & 07777;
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

TEST_F(DosTemp, OwnFilesLiveInAPrivateFolder) {
    writeDos("C:\\TMP\\QEL-TMP.$$$", "listing");
    writeDos("c:\\tmp\\qel-vpx.$$$", "pixels");
    // The ".." is resolved before the name is matched, so a detour through PICS still ends in the
    // private folder.
    writeDos("C:\\PICS\\..\\TMP\\QEL-VEC.$$$", "points");
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(modeOf("run/qel"), 0700u);
    EXPECT_EQ(readHost("run/qel/QEL-TMP.$$$"), "listing");
    EXPECT_EQ(readHost("run/qel/QEL-VPX.$$$"), "pixels");
    EXPECT_EQ(readHost("run/qel/QEL-VEC.$$$"), "points");
    EXPECT_EQ(pc::hostPath("C:\\TMP\\QEL-TMP.$$$"), host("run/qel/QEL-TMP.$$$"));
    EXPECT_EQ(pc::hostPath("C:\\TMP\\QELNONE.TXT"), "/tmp/QELNONE.TXT");  // the rest is /tmp

    EXPECT_TRUE(pc::deleteFile("C:\\TMP\\QEL-VPX.$$$"));
    EXPECT_FALSE(hostExists("run/qel/QEL-VPX.$$$"));
    // The file is already gone, so this second delete is the one that adds error 53.
    EXPECT_FALSE(pc::deleteFile("C:\\TMP\\QEL-VPX.$$$"));
    EXPECT_EQ(takeErrors(), std::vector<int>{53});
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

TEST_F(DosTemp, TheDefaultFolderIsRefusedWhenNotPrivate) {
    ASSERT_EQ(mkdir(host("run/qel").c_str(), 0755), 0);
    EXPECT_NE(pc::temporaryFolderProblem().find("run/qel has mode 0755"), std::string::npos);
    // Without a runtime folder, ~/.cache must be safe too.
    unsetenv("XDG_RUNTIME_DIR");
    makeDir("home/.cache");
    ASSERT_EQ(mkdir(host("home/.cache/qel").c_str(), 0700), 0);
    // qel stays at 0700 while its parent is opened, so the refusal comes from the parent. At 0755
    // below, others can read the parent but not change it, and that is accepted.
    ASSERT_EQ(chmod(host("home/.cache").c_str(), 0777), 0);
    EXPECT_NE(pc::temporaryFolderProblem().find("which other users can change"), std::string::npos);
    ASSERT_EQ(chmod(host("home/.cache").c_str(), 0755), 0);
    EXPECT_EQ(pc::temporaryFolderProblem(), "");
}

// The folder is made by the first write into it: looking and reading make nothing.
TEST_F(DosTemp, TheDefaultFolderIsMadeByTheFirstWrite) {
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(pc::temporaryFolderProblem(), "");
    EXPECT_FALSE(pc::fileExists("C:\\TMP\\QEL-TMP.$$$"));
    // This open of a missing file gives a number with length 0 and adds no error. The two errors
    // taken below belong to openInput and deleteFile.
    pc::FileNumber f = pc::openRead("C:\\TMP\\QEL-VPX.$$$");
    EXPECT_EQ(pc::fileLength(f), 0);
    pc::closeFile(f);
    EXPECT_EQ(pc::openInput("C:\\TMP\\QEL-VEC.$$$"), 0);
    EXPECT_FALSE(pc::deleteFile("C:\\TMP\\QEL-VEC.$$$"));
    EXPECT_EQ(takeErrors(), (std::vector<int>{53, 53}));
    EXPECT_FALSE(hostExists("home/.cache"));

    writeDos("C:\\TMP\\QEL-TMP.$$$", "x");
    EXPECT_TRUE(takeErrors().empty());
    // Neither .cache nor qel was there before, so the one write made both levels.
    EXPECT_EQ(modeOf("home/.cache/qel"), 0700u);
    EXPECT_EQ(readHost("home/.cache/qel/QEL-TMP.$$$"), "x");
}

TEST_F(DosTemp, APlantedLinkIsNeverFollowed) {
    ASSERT_EQ(mkdir(host("run/qel").c_str(), 0700), 0);
    makeFile("victim", "safe");
    ASSERT_EQ(symlink(host("victim").c_str(), host("run/qel/QEL-VEC.$$$").c_str()), 0);

    // Four ways to reach the name are tried: output, binary, input and a redirected listing. Each
    // must give error 75, even the one that would only read.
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
