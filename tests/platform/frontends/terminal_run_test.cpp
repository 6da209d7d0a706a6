// SPDX-License-Identifier: MIT
// The terminal front-end for real: qel on a pseudo-terminal of a chosen size and
// TERM, typed at through its master side, its output read back as the bytes the
// terminal would get.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/answering_terminal.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::TempDir;

class PtyRun {
public:
    // Runs qel with these arguments on a terminal of columns x rows, with TERM as
    // given and no colour or terminal variables of the test's own environment.
    PtyRun(const std::vector<std::string>& args, int columns, int rows, const std::string& termName,
           const std::string& workingDir, const std::vector<std::string>& env = {}) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        std::string slave = ptsname(master_);
        resize(columns, rows);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            int fd = open(slave.c_str(), O_RDWR);
            ioctl(fd, TIOCSCTTY, 0);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            if (fd > 2) close(fd);
            close(master_);
            if (chdir(workingDir.c_str()) != 0) _exit(126);
            for (const char* name : {"COLORTERM", "TMUX", "KITTY_WINDOW_ID", "TERMINFO", "TERMINFO_DIRS"})
                unsetenv(name);
            setenv("TERM", termName.c_str(), 1);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
            for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv;
            argv.push_back(std::getenv("QEL_BINARY"));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~PtyRun() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

    void type(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot type";
    }
    void resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // Reads until the output holds text (counting from byte `from`) or the time is up.
    bool waitFor(const std::string& text, double seconds, size_t from = 0) {
        auto end = Deadline(seconds);
        while (output_.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !read(50))
                return output_.find(text, from) != std::string::npos;
        }
        return true;
    }
    // Reads for this long.
    void drain(double seconds) {
        auto end = Deadline(seconds);
        while (std::chrono::steady_clock::now() < end && read(20)) {
        }
    }
    // The exit status, or -1 while it still runs after this long.
    int wait(double seconds) {
        auto end = Deadline(seconds);
        while (status_ < 0) {
            read(20);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
        }
        drain(0.2);
        return status_;
    }

private:
    static std::chrono::steady_clock::time_point Deadline(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    // False once the terminal has nothing more to give (the program has gone).
    bool read(int timeoutMs) {
        pollfd in{master_, POLLIN, 0};
        if (::poll(&in, 1, timeoutMs) <= 0) return true;
        char buffer[4096];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return status_ < 0 && n < 0 && errno == EAGAIN;
        }
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string output_;
};

class TerminalRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("QEL_BINARY") == nullptr) GTEST_SKIP() << "QEL_BINARY is not set";
        mkdir((dir_ / "tmp").c_str(), 0700);
        testing_support::WriteHostFile(dir_ / "A.PCX", std::string(""));
    }
    // The browser on the test's folder.
    std::unique_ptr<PtyRun> start(int columns, int rows, const std::string& termName = "xterm-256color") {
        auto run = std::make_unique<PtyRun>(std::vector<std::string>{"--frontend", "terminal", "--tmp", dir_ / "tmp",
                                                                     "--drive", "D=" + dir_.path(), "D:\\"},
                                            columns, rows, termName, dir_.path());
        EXPECT_TRUE(run->started());
        return run;
    }
    TempDir dir_;
};

constexpr const char* kTitle = "QEL - PICTURE BROWSER";

// Esc ends the browser: typed while the terminal is too small, it must not.
TEST_F(TerminalRun, KeysDoNotReachTheProgramWhileTheScreenCannotBeShown) {
    auto run = start(60, 20);
    ASSERT_TRUE(run->waitFor("qel needs a terminal of at least 80 x 24", 10)) << run->output();
    run->type("\x1b");
    EXPECT_EQ(run->wait(1.5), -1) << "a key typed at the notice ended the program";
    run->resize(80, 25);
    size_t mark = run->output().size();
    ASSERT_TRUE(run->waitFor(kTitle, 10, mark)) << run->output().substr(mark);
    run->type("\x1b");
    EXPECT_EQ(run->wait(10), 0);
}

// The program's screen goes on the alternate screen, so that nothing of it reaches
// the scroll-back; at the end its last text is written on the normal screen.
TEST_F(TerminalRun, RunsOnTheAlternateScreenAndLeavesItsLastTextBehind) {
    auto run = start(80, 25);
    ASSERT_TRUE(run->waitFor(kTitle, 10)) << run->output();
    run->type("\x1b");
    ASSERT_EQ(run->wait(10), 0);
    const std::string& out = run->output();
    size_t enter = out.find("\x1b[?1049h"), leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(enter, out.find("\x1b[2J"));
    EXPECT_EQ(out.find('\n'), out.find('\n', leave)) << "lines before the alternate screen";
    std::string after = out.substr(leave);
    EXPECT_NE(after.find(kTitle), std::string::npos) << after;
    EXPECT_EQ(after.find("\x1b[2J"), std::string::npos);
}

// TERM=xterm has 8 colours in its terminfo entry: the 16 ANSI colours are used, not
// the 256-colour codes it does not know.
TEST_F(TerminalRun, SixteenColourTerminalGetsTheAnsiColours) {
    auto run = start(80, 25, "xterm");
    ASSERT_TRUE(run->waitFor(kTitle, 10)) << run->output();
    run->type("\x1b");
    ASSERT_EQ(run->wait(10), 0);
    const std::string& out = run->output();
    EXPECT_EQ(out.find("38;5;"), std::string::npos);
    EXPECT_EQ(out.find("48;5;"), std::string::npos);
    EXPECT_EQ(out.find("38;2;"), std::string::npos);
    EXPECT_NE(out.find(";40m"), std::string::npos) << "no black background";
}

// The times the program's main thread went to sleep: each is a wake-up later.
long Sleeps(pid_t pid) {
    std::string status = testing_support::ReadHostFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("\nvoluntary_ctxt_switches:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 26);
}

// The browser waiting for a key wakes when its clock shows a new second, not 40
// times a second.
TEST_F(TerminalRun, WaitingBrowserWakesAboutOnceASecond) {
    if (Sleeps(getpid()) < 0) GTEST_SKIP() << "no /proc";
    auto run = start(80, 25);
    ASSERT_TRUE(run->waitFor(kTitle, 10)) << run->output();
    run->drain(1);
    long before = Sleeps(run->pid());
    run->drain(3);
    long woken = Sleeps(run->pid()) - before;
    run->type("\x1b");
    EXPECT_EQ(run->wait(10), 0);
    EXPECT_LE(woken, 15) << "wake-ups in 3 s";
}

// F12, a key the program never reads, writes what is shown as a 4:3 PNG in the
// current folder and says its name.
TEST_F(TerminalRun, ScreenshotKeyWritesTheScreenAndSaysItsName) {
    auto run = start(80, 25);
    ASSERT_TRUE(run->waitFor(kTitle, 10)) << run->output();
    run->type("\x1b[24~");
    ASSERT_TRUE(run->waitFor("Screenshot qel-", 10)) << run->output();
    run->waitFor(".png", 5);
    size_t at = run->output().find("Screenshot qel-") + 11;
    std::string name = run->output().substr(at, run->output().find(".png", at) + 4 - at);
    run->type("\x1b");
    EXPECT_EQ(run->wait(10), 0);
    auto shot = testing_support::ReadPng(dir_ / name);
    EXPECT_EQ(shot.width, 720) << name;
    EXPECT_EQ(shot.height, 540);
}

// Shift+F12, another key the program never reads, makes a contact sheet of the folder
// listed beside that folder, named as F12's shots, and says so when it is written.
TEST_F(TerminalRun, SheetKeyWritesASheetOfTheFolderBesideIt) {
    mkdir((dir_ / "PICS").c_str(), 0700);
    testing_support::WriteHostFile(dir_ / "PICS/ONE.V13", testing_support::Mode13Image(9));
    testing_support::WriteHostFile(dir_ / "PICS/TWO.V13", testing_support::Mode13Image(12));
    PtyRun run({"--frontend", "terminal", "--tmp", dir_ / "tmp", "--drive", "D=" + dir_.path(), "D:\\PICS\\"}, 80, 25,
               "xterm-256color", dir_.path());
    ASSERT_TRUE(run.waitFor("TWO", 10)) << run.output();
    run.type("\x1b[24;2~");
    ASSERT_TRUE(run.waitFor("Making the sheet qel-", 10)) << run.output();
    ASSERT_TRUE(run.waitFor("Sheet qel-", 30)) << run.output();
    run.waitFor(".png", 5);
    size_t at = run.output().find("Sheet qel-") + 6;
    std::string name = run.output().substr(at, run.output().find(".png", at) + 4 - at);
    run.type("\x1b");
    EXPECT_EQ(run.wait(10), 0);
    EXPECT_EQ(name.size(), std::string("qel-20261222-094000.png").size()) << name;
    // Two tiles of 160 x 120 side by side, with their gaps.
    auto sheet = testing_support::ReadPng(dir_ / name);
    EXPECT_EQ(sheet.width, 8 + 2 * 168) << name;
    EXPECT_EQ(sheet.at(8 + 80, 8 + 60), 0x5555FFu) << "the first picture, in colour 9";
    EXPECT_FALSE(testing_support::HostFileExists(dir_ / ("PICS/" + name))) << "beside the folder, not in it";
}

// A display that does not open counts as none: the automatic choice takes the
// terminal, rather than running unseen on SDL's offscreen driver.
TEST_F(TerminalRun, DisplayThatDoesNotOpenFallsBackToTheTerminal) {
    // D-Bus, started by SDL, keeps its allocations to the end: not ours to report.
    std::string suppressions = dir_ / "leaks.supp";
    testing_support::WriteHostFile(suppressions, std::string("leak:libdbus-1.so\n"));
    PtyRun run({"--tmp", dir_ / "tmp", "--drive", "D=" + dir_.path(), "D:\\"}, 80, 25, "xterm-256color", dir_.path(),
               {"DISPLAY=:4093", "LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions});
    ASSERT_TRUE(run.waitFor(kTitle, 20)) << run.output();
    run.type("\x1b");
    EXPECT_EQ(run.wait(10), 0);
}

// Inside tmux an APC string becomes the pane's title and stays: none is written
// there, from the probe or later.
TEST_F(TerminalRun, NothingInsideTmuxBecomesThePanesTitle) {
    PtyRun run({"--frontend", "terminal", "--tmp", dir_ / "tmp", "--drive", "D=" + dir_.path(), "D:\\"}, 80, 25,
               "tmux-256color", dir_.path(), {"TMUX=/tmp/tmux-1000/default,4242,0"});
    ASSERT_TRUE(run.waitFor(kTitle, 10)) << run.output();
    run.type("\x1b");
    ASSERT_EQ(run.wait(10), 0);
    EXPECT_EQ(run.output().find("\x1b_"), std::string::npos);
    EXPECT_NE(run.output().find("\x1b[c"), std::string::npos) << "the rest is still asked";
}

TEST_F(TerminalRun, DumbTerminalIsNamedAsTheReason) {
    auto run = start(80, 25, "dumb");
    EXPECT_EQ(run->wait(10), 2);
    EXPECT_NE(run->output().find("TERM=dumb"), std::string::npos) << run->output();
    EXPECT_EQ(run->output().find("not a terminal"), std::string::npos) << run->output();
}

// Ctrl+Z gives the shell its cursor back; on fg the picture is drawn again and the
// cursor, which the terminal now shows, hidden again. (The test's process group has
// no shell, so the stop passes at once, as a stop and fg would.)
TEST_F(TerminalRun, CursorIsHiddenAgainAfterAStop) {
    testing_support::WriteHostFile(dir_ / "PIC.V13", testing_support::Mode13Image(9));
    PtyRun run({"--frontend", "terminal", "--tmp", dir_ / "tmp", "--drive", "D=" + dir_.path(), "D:\\PIC.V13"}, 80, 25,
               "xterm-256color", dir_.path());
    constexpr const char* kHalfBlock = "\xE2\x96\x80";
    ASSERT_TRUE(run.waitFor(kHalfBlock, 10)) << run.output();
    run.drain(0.3);
    size_t mark = run.output().size();
    kill(run.pid(), SIGTSTP);
    ASSERT_TRUE(run.waitFor("\x1b[?25h", 10, mark)) << "the stop gives the cursor back";
    size_t shown = run.output().find("\x1b[?25h", mark);
    ASSERT_TRUE(run.waitFor(kHalfBlock, 10, shown)) << "the picture is drawn again";
    run.drain(0.3);
    size_t lastShown = run.output().rfind("\x1b[?25h");
    EXPECT_NE(run.output().find("\x1b[?25l", lastShown), std::string::npos) << run.output().substr(mark);
    run.type("\x1b");
    EXPECT_EQ(run.wait(10), 0);
}

// A sixel terminal that answers the colour registers late, and a user who ends the
// browser at once: the answer is read before the shell gets the terminal back.
TEST_F(TerminalRun, ALateAnswerIsReadBeforeTheShellGetsTheTerminal) {
    auto run = testing_support::RunAnswered(
        {"--frontend", "terminal", "--tmp", dir_ / "tmp", "--drive", "D=" + dir_.path(), "D:\\"},
        {{"\x1b[16t", "\x1b[6;20;10t"},
         {"\x1b[c", "\x1b[?62;4;22c"},
         {"\x1b[?1;3;256S", "\x1b[?1;0;256S", 0.5},
         {"\x1b[?1049h", "\x1b", 0.3, true}});  // Esc, typed once the screen is taken
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(kTitle), std::string::npos);
    EXPECT_EQ(run.leftInInput, "");
    EXPECT_EQ(run.output.find("1;0;256S"), std::string::npos);
}

}  // namespace
