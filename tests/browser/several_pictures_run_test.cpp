// SPDX-License-Identifier: MIT
// Several names on the command line: each picture shown in turn, keys to go on and
// back, ESC to end, a folder among them browsed.
#include <gtest/gtest.h>

#include "support/drive_run.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::Mode13Image;
using testing_support::ReadPng;
using testing_support::ReadTextDump;
using testing_support::RunQel;
using testing_support::TrimmedColumns;
using testing_support::WriteHostFile;

// Three one-colour pictures, told apart by the colour of their first pixel.
class SeveralPictures : public testing_support::DriveRun {
protected:
    void SetUp() override {
        DriveRun::SetUp();
        MakeDir("root/PICS");
        WriteHostFile(dir / "root/A.V13", Mode13Image(1));
        WriteHostFile(dir / "root/B.V13", Mode13Image(2));
        WriteHostFile(dir / "root/C.V13", Mode13Image(4));
        WriteHostFile(dir / "root/PICS/CAT.V13", Mode13Image(1));
    }

    testing_support::RunResult RunNames(const std::string& keys, const std::vector<std::string>& names) {
        std::vector<std::string> args = {"--frontend",          "headless", "--tmp", dir / "tmp", "--drive",
                                         "D=" + (dir / "root"), "--keys",   keys};
        args.insert(args.end(), names.begin(), names.end());
        return RunQel(args, dir.path());
    }

    uint32_t Colour(const std::string& shot) {
        auto image = ReadPng(dir / shot);
        return image.width > 0 ? image.at(0, 0) : 0xFFFFFFFFu;
    }

    std::string Screen(const std::string& name) {
        std::string screen;
        for (const std::string& line : ReadTextDump(dir / name)) screen += TrimmedColumns(line, 1, 80) + "\n";
        return screen;
    }
};

// Host paths, as a shell gives them: any key goes on, Backspace and PgUp go back (not
// before the first), ESC ends before the last.
TEST_F(SeveralPictures, KeysGoOnAndBackAndEscEnds) {
    auto run = RunNames(Shot("1.png") + "{PgUp}" + Shot("2.png") + "x" + Shot("3.png") + "{Right}" + Shot("4.png") +
                            "{Backspace}" + Shot("5.png") + "{PgUp}" + Shot("6.png") + "{Esc}",
                        {"root/A.V13", "root/B.V13", "root/C.V13"});
    ASSERT_EQ(run.status, 0) << run.err;
    uint32_t a = Colour("1.png"), b = Colour("3.png"), c = Colour("4.png");
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_EQ(Colour("2.png"), a);  // PgUp on the first stays on it
    EXPECT_EQ(Colour("5.png"), b);
    EXPECT_EQ(Colour("6.png"), a);
}

// The key after the last picture ends the run: the script is not left waiting.
TEST_F(SeveralPictures, TheKeyAfterTheLastEnds) {
    auto run = RunNames("xx", {"root/A.V13", "root/B.V13"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// A folder among them opens the browser there; leaving it shows the next picture.
TEST_F(SeveralPictures, AFolderAmongThemIsBrowsed) {
    auto run = RunNames(Shot("a.png") + "x" + Text("browser.txt") + "{Esc}" + Shot("c.png") + "{Esc}",
                        {"D:\\A.V13", "D:\\PICS\\", "root/C.V13"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string browser = Screen("browser.txt");
    EXPECT_NE(browser.find("CAT.V13"), std::string::npos) << browser;
    EXPECT_NE(browser.find("D:\\PICS"), std::string::npos) << browser;
    EXPECT_NE(Colour("c.png"), Colour("a.png"));
    EXPECT_EQ(ReadPng(dir / "c.png").width, 320);
}

// A picture that cannot be shown says why and waits; the run goes on past it and ends
// as a failed one.
TEST_F(SeveralPictures, APictureThatFailsIsPassed) {
    auto run =
        RunNames("x" + Text("failed.txt") + "x" + Shot("c.png") + "x", {"root/A.V13", "root/NONE.V13", "root/C.V13"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(Screen("failed.txt").find("NONE.V13"), std::string::npos) << Screen("failed.txt");
    EXPECT_EQ(ReadPng(dir / "c.png").width, 320);
    EXPECT_NE(run.err.find("NONE.V13"), std::string::npos) << run.err;
}

}  // namespace
