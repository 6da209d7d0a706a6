// SPDX-License-Identifier: MIT
// The qel binary run headless: the command line, a single picture view driven by a key
// script, the final screenshot and the exit status of each way out.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/qel_run.h"

namespace {

using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WaitUntilCatching;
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
    // Short enough for an 80-column terminal, with examples, and -h as its short name.
    EXPECT_NE(help.out.find("Examples:"), std::string::npos);
    EXPECT_EQ(help.out.find("\\]"), std::string::npos) << "a stray backslash";
    size_t lineStart = 0;
    while (lineStart < help.out.size()) {
        size_t end = help.out.find('\n', lineStart);
        if (end == std::string::npos) end = help.out.size();
        EXPECT_LE(end - lineStart, 79u) << help.out.substr(lineStart, end - lineStart);
        lineStart = end + 1;
    }
    EXPECT_EQ(RunQel({"-h"}).out, help.out);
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
        // Options after the pictures are read as options, faults and all.
        {{"A.PCX", "--bogus=1"}, "unknown option --bogus\n"},
        {{"A.PCX", "--keys"}, "--keys needs a value"},
        {{"A.PCX", "--frontend", "paper"}, "paper"},
        {{"--fullscreen=yes", "A.PCX"}, "--fullscreen takes no value"},
        // A long name may be shortened to a start of it alone.
        {{"--fronten", "paper"}, "--frontend takes window, terminal or headless, not \"paper\""},
        {{"--f", "headless"}, "ambiguous option --f: --fullscreen or --frontend\n"},
        {{"--s", "x"}, "ambiguous option --s: --scale, --screenshot, --save, --summary or --sheet\n"},
        {{"--frontends", "headless"}, "unknown option --frontends\n"},
        {{"-x", "A.PCX"}, "unknown option -x\n"},
    };
    for (const Case& c : cases) {
        auto run = RunQel(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << shown << "gave: " << run.err;
    }
}

// A folder named with a final "/" is a folder even when it is not there: its
// listing is shown, not a file of no known type.
TEST(QelCommandLine, MissingFolderWithAFinalSlashIsAFolder) {
    TempDir dir;
    mkdir((dir / "tmp").c_str(), 0700);
    auto run = RunQel(
        {"--frontend", "headless", "--tmp", dir / "tmp", "--keys", "{Text:" + (dir / "t.txt") + "}{Esc}", "absent/"},
        dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::string screen;
    for (const std::string& line : testing_support::ReadTextDump(dir / "t.txt")) screen += line + "\n";
    EXPECT_NE(screen.find("\\ABSENT\\"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Not supported"), std::string::npos) << screen;
}

// A text dump replaces a file of its name whole and never writes through a link.
TEST(QelCommandLine, TextDumpsReplaceWholeAndRefuseALink) {
    TempDir dir;
    mkdir((dir / "tmp").c_str(), 0700);
    WriteHostFile(dir / "old.txt", std::string(10000, 'x'));
    WriteHostFile(dir / "victim", std::string("mine"));
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "link.txt").c_str()), 0);
    auto whole =
        RunQel({"--frontend", "headless", "--tmp", dir / "tmp", "--keys", "{Text:old.txt}{Esc}", "d/"}, dir.path());
    EXPECT_EQ(whole.status, 0) << whole.err;
    auto lines = testing_support::ReadTextDump(dir / "old.txt");
    EXPECT_EQ(lines.size(), 25u);  // the screen, and nothing of the longer file before it
    auto linked =
        RunQel({"--frontend", "headless", "--tmp", dir / "tmp", "--keys", "{Text:link.txt}{Esc}", "d/"}, dir.path());
    EXPECT_EQ(linked.status, 1);
    EXPECT_NE(linked.err.find("cannot write the text screen link.txt"), std::string::npos) << linked.err;
    EXPECT_EQ(testing_support::ReadHostFile(dir / "victim"), "mine");
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += !e.path().empty();
    EXPECT_EQ(entries, 4u) << "tmp, old.txt, victim, link.txt and nothing left beside them";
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
    EXPECT_EQ(end.width, 720);
    EXPECT_EQ(end.height, 400);
}

// Options may follow the pictures; after "--" everything is a picture, even a name
// that reads as an option.
TEST_F(PictureRun, OptionsMayFollowThePicturesAndDoubleDashEndsThem) {
    WriteHostFile(dir / "--screenshot.V13", Mode13Image());
    const std::vector<std::string> cases[] = {
        {"PIC.V13", "--frontend", "headless", "--tmp", dir / "tmp", "--screenshot", dir / "end.png"},
        {"--frontend=headless", "PIC.V13", "--tmp", dir / "tmp", "PIC.V13", "--screenshot=" + (dir / "end.png")},
        {"--frontend", "headless", "--tmp", dir / "tmp", "--screenshot", dir / "end.png", "--", "--screenshot.V13"},
    };
    for (const auto& args : cases) {
        std::remove((dir / "end.png").c_str());
        auto run = RunQel(args, dir.path());
        EXPECT_EQ(run.status, 3) << args[0] << ": " << run.err;
        auto end = ReadPng(dir / "end.png");
        ASSERT_EQ(end.width, 320) << args[0];
        EXPECT_EQ(end.at(160, 100), kDefaultBlue);
    }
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

namespace {

// Looking at a picture writes nothing: not even the program's own folder is made.
TEST(QelViewer, ViewingMakesNoFolder) {
    TempDir home;
    WriteHostFile(home / "A.V13", std::string("\xFD\x00\xA0\x00\x00\x40\x00", 7) + std::string(64, '\x07'));
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string savedRuntime = runtime ? runtime : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    auto run = RunQel({"--frontend", "headless", "--keys", "{Esc}", home / "A.V13"});
    setenv("HOME", savedHome.c_str(), 1);
    if (runtime != nullptr) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st;
    EXPECT_NE(lstat((home / ".cache").c_str(), &st), 0);
}

// A signal ends a run without a screen with 128 + its number, whatever it is doing.
TEST(QelViewer, SignalsEndTheRunWithTheirStatus) {
    TempDir dir;
    // A drawing that takes a while, so that the signal comes in the middle of it.
    std::string drawing = "0,0,0,0,0\r\n";
    for (int i = 0; i < 400000; ++i) drawing += "-320,-240,319,239,-8\r\n";
    WriteHostFile(dir / "BIG.ALB", drawing);
    const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (auto [sig, expected] : cases) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const char* binary = std::getenv("QEL_BINARY");
            execl(binary, binary, "--frontend", "headless", "--keys", "{Esc}", (dir / "BIG.ALB").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        WaitUntilCatching(pid, sig);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), expected);
    }
}

}  // namespace

namespace {

// A save that fills the disk (a file-size limit stands in for it) ends the program with
// its error, and the picture it was to replace is as it was, with nothing beside it.
// A save that the disk cannot take (a file-size limit stands in for a full disk) ends
// that save only: the old file stays as it was, nothing is left beside it, the status
// line says why and the browser goes on.
TEST(QelViewer, AFailedSaveLeavesTheOldFileAndTheBrowserGoesOn) {
    TempDir dir;
    mkdir((dir / "pics").c_str(), 0755);
    mkdir((dir / "tmp").c_str(), 0700);
    std::string picture(64000, '\0');
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7 + i / 320);
    WriteHostFile(dir / "pics/RINGS.V13", std::string("\xFD\x00\xA0\x00\x00\x00\xFA", 7) + picture);
    const std::string old = "an older RINGS.BMP";
    WriteHostFile(dir / "pics/RINGS.BMP", old);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // SIGXFSZ left as it is: the program itself takes the limit as a full disk.
        rlimit limit{32768, 32768};
        setrlimit(RLIMIT_FSIZE, &limit);
        const char* binary = std::getenv("QEL_BINARY");
        // Down to RINGS.V13, shown, then saved as BMP over the old one (Y to the question).
        std::string keys = "{Down}{Enter}x{Now}S{Enter}y{Enter}{Text:" + (dir / "after.txt") + "}{Esc}";
        execl(binary, binary, "--frontend", "headless", "--tmp", (dir / "tmp").c_str(), "--keys", keys.c_str(),
              (dir / "pics/").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing_support::ReadHostFile(dir / "pics/RINGS.BMP"), old);
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "pics")) entries += !e.path().empty();
    EXPECT_EQ(entries, 2u);
    auto screen = testing_support::ReadTextDump(dir / "after.txt");
    ASSERT_GE(screen.size(), 21u);
    EXPECT_NE(screen[20].find("Could not save"), std::string::npos) << screen[20];
    EXPECT_NE(screen[20].find("RINGS.BMP (disk full)"), std::string::npos) << screen[20];
}

}  // namespace
