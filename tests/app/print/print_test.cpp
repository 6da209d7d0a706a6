// SPDX-License-Identifier: MIT
// Pictures written into the terminal: the bytes for each kind of terminal, and the
// command on a pseudo-terminal that answers the probe as a sixel terminal, late, or not
// at all.
#include "app/print/print.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/answering_terminal.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using pc::term::ColourDepth;
using pc::term::ImageProtocol;
using testing_support::Mode13Image;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// Left half red, right half blue.
pc::RgbImage TwoColours(int width, int height) {
    pc::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.rgb[(static_cast<size_t>(y) * width + x) * 3 + (x < width / 2 ? 0 : 2)] = 255;
    }
    return image;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// 8 columns of 10x20-pixel cells: 4:3 is 80x60 pixels, 3 rows.
TEST(PrintEncoding, HalfBlocksFillTheWidthIn4To3) {
    print::Terminal terminal{8, 10, 20, ImageProtocol::None, ColourDepth::TrueColour};
    std::string out = print::encodePicture(TwoColours(320, 200), terminal, 1);
    EXPECT_EQ(Count(out, "\xE2\x96\x80"), 24u);
    EXPECT_EQ(Count(out, "\r\n"), 3u);
    EXPECT_EQ(out.find("\x1b[38;2;255;0;0m"), out.find("\x1b[38;2;"));  // red on the left
    EXPECT_NE(out.find("\x1b[48;2;0;0;255m"), std::string::npos);
    // No pixel size told: cells of the usual 1:2 shape.
    terminal.cellWidth = terminal.cellHeight = 0;
    EXPECT_EQ(Count(print::encodePicture(TwoColours(320, 200), terminal, 1), "\r\n"), 3u);
}

TEST(PrintEncoding, SixteenColoursUseOnlyTheAnsiCodes) {
    print::Terminal terminal{8, 10, 20, ImageProtocol::None, ColourDepth::Ansi16};
    std::string out = print::encodePicture(TwoColours(320, 200), terminal, 1);
    EXPECT_EQ(out.find(";5;"), std::string::npos);
    EXPECT_EQ(out.find(";2;"), std::string::npos);
    EXPECT_EQ(Count(out, "\xE2\x96\x80"), 24u);
}

TEST(PrintEncoding, SixelAtTheWidthInPixelsWithinTheLimit) {
    struct Case {
        int columns;
        int limitWidth, limitHeight;  // what the terminal says it draws; 0: not told
        std::string raster;
    };
    for (const Case& c : {Case{80, 0, 0, "\"1;1;800;600"}, Case{200, 0, 0, "\"1;1;1000;750"},
                          Case{200, 1600, 1200, "\"1;1;1600;1200"}, Case{200, 1600, 600, "\"1;1;800;600"}}) {
        print::Terminal terminal{c.columns,    10,           20, ImageProtocol::Sixel, ColourDepth::TrueColour,
                                 c.limitWidth, c.limitHeight};
        std::string out = print::encodePicture(TwoColours(320, 200), terminal, 1);
        EXPECT_EQ(out.rfind("\r\x1bP", 0), 0u) << c.columns;
        EXPECT_NE(out.find(c.raster), std::string::npos) << c.columns;
        EXPECT_TRUE(out.ends_with("\x1b\\\r\n")) << c.columns;
    }
}

// The image is placed over rows made for it first, and the cursor ends below them.
TEST(PrintEncoding, KittyImageOverItsOwnRows) {
    print::Terminal terminal{80, 10, 20, ImageProtocol::Kitty, ColourDepth::TrueColour};
    std::string out = print::encodePicture(TwoColours(320, 200), terminal, 7);
    EXPECT_EQ(out.rfind("\r" + std::string(30, '\n') + "\x1b[30A\x1b_G", 0), 0u);
    EXPECT_NE(out.find("s=320,v=200"), std::string::npos);
    EXPECT_NE(out.find("i=7,c=80,r=30"), std::string::npos);
    EXPECT_TRUE(out.ends_with("\x1b[30B\r"));
}

// qel --print on a pseudo-terminal of 40 columns; `answer` is what the terminal says to
// the probe (empty: it stays silent, as a plain one does).
struct PrintRun {
    int status = -1;
    std::string output;
};

PrintRun RunOnPty(const std::vector<std::string>& files, const std::string& answer,
                  const char* termName = "xterm-256color") {
    PrintRun run;
    int master = -1;
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 24;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return run;
    if (pid == 0) {
        setenv("TERM", termName, 1);
        for (const char* name : {"COLORTERM", "TMUX", "KITTY_WINDOW_ID"}) unsetenv(name);
        std::vector<char*> argv = {std::getenv("QEL_BINARY"), const_cast<char*>("--print")};
        for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Typed ahead, so that the answer waits for the probe however slow the machine is.
    if (!answer.empty() && write(master, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) {
        ADD_FAILURE() << "cannot answer";
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        pollfd in{master, POLLIN, 0};
        if (poll(&in, 1, 50) > 0) {
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            run.output.append(buffer, static_cast<size_t>(n));
        }
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// A picture that cannot be read is named and the others are still written.
TEST(PrintCommand, HalfBlocksOnASilentTerminalAndAFailureInBetween) {
    TempDir dir;
    WriteHostFile(dir / "A.V13", Mode13Image(1));
    WriteHostFile(dir / "C.V13", Mode13Image(4));
    PrintRun run = RunOnPty({dir / "A.V13", dir / "NONE.V13", dir / "C.V13"}, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("NONE.V13"), std::string::npos) << run.output;
    // 40 columns of 1:2 cells: 15 rows a picture, two pictures.
    EXPECT_EQ(Count(run.output, "\xE2\x96\x80"), 2u * 40 * 15);
    EXPECT_EQ(run.output.find("\x1bP0;1;0q"), std::string::npos);
}

TEST(PrintCommand, SixelWhereTheTerminalSaysItHasIt) {
    TempDir dir;
    WriteHostFile(dir / "A.V13", Mode13Image(1));
    // The attributes twice: after the probe, and after the colour registers.
    PrintRun run = RunOnPty({dir / "A.V13"}, "\x1b[6;20;10t\x1b[?62;4;22c\x1b[?62;4;22c");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\x1b[?1;3;256S"), std::string::npos);
    EXPECT_NE(run.output.find("\"1;1;400;300"), std::string::npos) << run.output.substr(0, 200);
    EXPECT_EQ(run.output.find("\xE2\x96\x80"), std::string::npos);
}

TEST(PrintCommand, RefusedWithoutATerminalOrAPicture) {
    TempDir dir;
    WriteHostFile(dir / "A.V13", Mode13Image(1));
    PrintRun dumb = RunOnPty({dir / "A.V13"}, "", "dumb");
    EXPECT_EQ(dumb.status, 2);
    EXPECT_NE(dumb.output.find("TERM=dumb"), std::string::npos) << dumb.output;
    EXPECT_EQ(dumb.output.find("\x1b"), std::string::npos);
    struct Case {
        std::vector<std::string> args;
        std::string inMessage;
    };
    for (const Case& c :
         {Case{{"--print", dir / "A.V13"}, "standard output is not"}, Case{{"--print"}, "needs a picture"},
          Case{{"--frontend", "headless", "--print", dir / "A.V13"}, "no other options"}}) {
        auto run = RunQel(c.args);
        EXPECT_EQ(run.status, 2) << c.inMessage;
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
    }
}

// A terminal that answers as it is asked, some answers late: every answer is read
// before qel ends, none is left for the shell to read as the next command (xterm's
// answer to the colour registers once ran as "1;0;256Secho hi"), and none is echoed
// into the scroll-back.
TEST(PrintCommand, LateAnswersAreReadBeforeTheShellGetsTheTerminal) {
    using Answer = testing_support::AnsweringTerminal::Answer;
    const Answer cell{"\x1b[16t", "\x1b[6;20;10t"}, sixel{"\x1b[c", "\x1b[?62;4;22c"};
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        bool sixelShown;
    };
    const Case cases[] = {
        {"the colour registers answered late", {cell, sixel, {"\x1b[?1;3;256S", "\x1b[?1;0;256S", 0.5}}, true},
        // Past the probe's wait: the picture goes as half blocks, the answers come meanwhile.
        {"the probe answered late", {{"\x1b[16t", "\x1b[6;20;10t", 0.4}, sixel}, false},
    };
    TempDir dir;
    WriteHostFile(dir / "A.V13", Mode13Image(1));
    for (const Case& c : cases) {
        auto run = testing_support::RunAnswered({"--print", dir / "A.V13"}, c.answers);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.output.find("\"1;1;800;600") != std::string::npos, c.sixelShown) << c.name;
        EXPECT_EQ(run.leftInInput, "") << c.name;
        EXPECT_EQ(run.output.find("1;0;256S"), std::string::npos) << c.name;
    }
}

}  // namespace
