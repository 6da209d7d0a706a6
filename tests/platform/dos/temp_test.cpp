// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <unistd.h>

#include "dos_fixture.h"

namespace {

class DosTemp : public dostest::DosTest {
protected:
    mode_t modeOf(const std::string& relative) {
        struct stat st;
        EXPECT_EQ(lstat(host(relative).c_str(), &st), 0) << relative;
        return st.st_mode & 07777;
    }

    void writeDos(const std::string& name, const std::string& text) {
        pc::FileNumber f = pc::openOutput(name);
        if (f == 0) return;
        pc::writeText(f, text);
        pc::closeFile(f);
    }
};

TEST_F(DosTemp, OwnFilesLiveInAPrivateFolder) {
    writeDos("C:\\TMP\\QEL-TMP.$$$", "listing");
    writeDos("c:\\tmp\\qel-vpx.$$$", "pixels");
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
    EXPECT_FALSE(pc::deleteFile("C:\\TMP\\QEL-VPX.$$$"));
    EXPECT_EQ(takeErrors(), std::vector<int>{53});
}

TEST_F(DosTemp, AnExistingFolderIsMadePrivate) {
    ASSERT_EQ(mkdir(host("run/qel").c_str(), 0755), 0);
    writeDos("C:\\TMP\\QEL-TMP.$$$", "x");
    EXPECT_EQ(modeOf("run/qel"), 0700u);
}

TEST_F(DosTemp, APlantedLinkIsNeverFollowed) {
    ASSERT_EQ(mkdir(host("run/qel").c_str(), 0700), 0);
    makeFile("victim", "safe");
    ASSERT_EQ(symlink(host("victim").c_str(), host("run/qel/QEL-VEC.$$$").c_str()), 0);

    writeDos("C:\\TMP\\QEL-VEC.$$$", "overwritten");
    pc::openBinary("C:\\TMP\\QEL-VEC.$$$");
    pc::openInput("C:\\TMP\\QEL-VEC.$$$");
    pc::runCommand("DIR D:\\ > C:\\TMP\\QEL-VEC.$$$");
    EXPECT_EQ(takeErrors(), (std::vector<int>{75, 75, 75}));
    EXPECT_EQ(readHost("victim"), "safe");
}

TEST_F(DosTemp, AFolderThatIsALinkIsPassedOver) {
    makeDir("elsewhere");
    ASSERT_EQ(symlink(host("elsewhere").c_str(), host("run/qel").c_str()), 0);
    writeDos("C:\\TMP\\QEL-TMP.$$$", "x");
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_FALSE(hostExists("elsewhere/QEL-TMP.$$$"));
    EXPECT_EQ(readHost("home/.cache/qel/QEL-TMP.$$$"), "x");
    EXPECT_EQ(modeOf("home/.cache/qel"), 0700u);
}

TEST_F(DosTemp, ANamedFolderIsUsedAsItIs) {
    makeDir("mine");
    pc::setTempFolder(host("mine"));
    writeDos("C:\\TMP\\QEL-TMP.$$$", "x");
    EXPECT_EQ(readHost("mine/QEL-TMP.$$$"), "x");
    EXPECT_FALSE(hostExists("run/qel"));
}

TEST_F(DosTemp, AMissingNamedFolderIsAMissingTmp) {
    pc::setTempFolder(host("missing"));
    writeDos("C:\\TMP\\QEL-VPX.$$$", "x");
    pc::deleteFile("C:\\TMP\\QEL-VPX.$$$");
    // The listing cannot be written, and reading it fails as a missing folder does.
    pc::runCommand("DIR D:\\ > C:\\TMP\\QEL-TMP.$$$");
    pc::openInput("C:\\TMP\\QEL-TMP.$$$");
    EXPECT_EQ(takeErrors(), (std::vector<int>{76, 76, 76}));
    EXPECT_FALSE(hostExists("missing"));
}

}  // namespace
