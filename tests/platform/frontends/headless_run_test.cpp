// SPDX-License-Identifier: MIT
// The qel binary run headless: the command line, a single picture view driven by a key
// script, the final screenshot and the exit status of each way out.
#include <gtest/gtest.h>

#include "support/qel_run.h"

namespace {

using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// A mode-13 screen image, every pixel colour 1 (blue in the default palette).
std::vector<uint8_t> Mode13Image() {
    std::vector<uint8_t> file = {0xFD, 0x00, 0xA0, 0, 0, 0x00, 0xFA};
    file.resize(7 + 64000, 1);
    return file;
}

constexpr uint32_t kDefaultBlue = 0x0000AA;  // entry 1 of the default palette, 42 widened

TEST(QelCommandLine, HelpNamesEveryOptionAndVersionAnswers) {
    auto help = RunQel({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--frontend", "--keys", "--clock", "--screenshot", "--drive", "--tmp", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    auto version = RunQel({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("qel ", 0), 0u) << version.out;
}

TEST(QelCommandLine, BadCommandLinesEndWithStatus2AndSayWhy) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string inMessage;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--keys"}, "needs a value"},
        {{"--frontend", "headless", "--keys", "a{Nope}"}, "{Nope}"},
        {{"--clock=yesterday"}, "yesterday"},
        {{"--frontend", "paper"}, "paper"},
        {{"--drive", "D"}, "X=DIR"},
        {{"--drive", "D=" + (dir / "absent")}, "cannot mount"},
        {{"--drive", "?=" + dir.path()}, "cannot mount"},
        {{"--frontend", "terminal"}, "terminal"},  // standard input is /dev/null
        {{"--frontend=terminal", "--keys", "x"}, "headless"},
    };
    for (const Case& c : cases) {
        auto run = RunQel(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << shown << "gave: " << run.err;
    }
}

class PictureRun : public ::testing::Test {
protected:
    void SetUp() override { WriteHostFile(dir / "PIC.V13", Mode13Image()); }
    testing_support::RunResult Run(std::vector<std::string> args) {
        std::vector<std::string> all = {"--frontend", "headless", "--tmp", dir / "tmp"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("PIC.V13");
        return RunQel(all, dir.path());
    }
    TempDir dir;
};

TEST_F(PictureRun, ScriptDumpsThePictureAndTheFinalScreenIsWritten) {
    auto run = Run({"--keys={Shot:" + (dir / "mid.png") + "}x", "--screenshot=" + (dir / "end.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    auto mid = ReadPng(dir / "mid.png");
    ASSERT_EQ(mid.width, 320);
    ASSERT_EQ(mid.height, 200);
    EXPECT_EQ(mid.at(0, 0), kDefaultBlue);
    EXPECT_EQ(mid.at(319, 199), kDefaultBlue);
    // After the key the program returns to text mode.
    auto end = ReadPng(dir / "end.png");
    EXPECT_EQ(end.width, 640);
    EXPECT_EQ(end.height, 400);
}

TEST_F(PictureRun, ScriptThatRunsOutEndsWithStatus3AndStillWritesTheScreenshot) {
    auto run = Run({"--screenshot", dir / "end.png"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("qel: the key script ran out"), std::string::npos) << run.err;
    auto end = ReadPng(dir / "end.png");
    ASSERT_EQ(end.width, 320);
    EXPECT_EQ(end.at(160, 100), kDefaultBlue);
}

}  // namespace
