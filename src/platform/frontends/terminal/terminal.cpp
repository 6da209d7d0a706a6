// SPDX-License-Identifier: MIT
// The terminal front-end: the PC's screen on the terminal the program runs in, and
// the terminal's keys as BIOS keys.
//
// Plain termios and escape sequences rather than curses: curses knows neither 24-bit
// colour everywhere nor sixel or kitty images, and its own screen copy would stand
// between the frame diff and the terminal. The decoding, the drawing and the probing
// are pure pieces (key_decoder, screen_writer, images, probe); this file is the I/O.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/cp437.h"
#include "platform/dos/staging.h"
#include "platform/frontends/common/folder_sheet.h"
#include "platform/frontends/common/frontends.h"
#include "platform/frontends/common/host_clock.h"
#include "platform/frontends/common/idle_wait.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/frontends/terminal/key_decoder.h"
#include "platform/frontends/terminal/probe.h"
#include "platform/frontends/terminal/queries.h"
#include "platform/frontends/terminal/screen_writer.h"
#include "platform/host_io.h"
#include "platform/pc/machine.h"

namespace pc {
namespace {

using term::ColourDepth;
using term::ImageProtocol;
using term::TerminalShape;

// ---- what the signal handlers need: plain data and async-signal-safe calls only ----

termios savedMode;
termios rawMode;
std::atomic<bool> rawActive{false};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
// Their answers are read before the terminal is given back, also by a signal's handler.
term::TerminalQueries queries(STDIN_FILENO, STDOUT_FILENO);

// Ends a string sequence cut off by a signal (ST), then default colours, no
// synchronised update, the cursor shown in the user's own shape, and the normal
// screen back as it was.
constexpr char kRestore[] = "\x1b\\\x1b[0m\x1b[?2026l\x1b[?25h\x1b[0 q\x1b[?1049l";
// The program runs on the alternate screen, as full-screen terminal programs do, so
// that its clears leave nothing in the scroll-back. The PC's cursor is a blinking
// underline.
constexpr char kTakeScreen[] = "\x1b[?1049h\x1b[3 q";

// The terminal gone, there is nothing more to show: a failed write is let be.
void writeOut(const char* data, size_t size) { writeAll(STDOUT_FILENO, data, size); }

// Gives the terminal back as it was found, the answers to its queries read; safe to call
// more than once and from a signal handler.
void restoreTerminal() {
    if (!rawActive.exchange(false)) return;
    queries.settle();
    writeOut(kRestore, sizeof kRestore - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void onEndSignal(int signal) {
    if (passedToListThread(signal)) return;
    restoreTerminal();
    endBySignal(signal);  // removes the files being written
}

void onAbort(int signal) {
    restoreTerminal();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void onStop(int signal);

void installStopHandler() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl+Z: the shell gets its terminal back while we are stopped, and the screen is
// drawn anew when we go on.
void onStop(int signal) {
    int savedErrno = errno;
    bool wasRaw = rawActive.exchange(false);
    if (wasRaw) {
        queries.settle();
        writeOut(kRestore, sizeof kRestore - 1);
        tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    }
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);  // stops here until continued
    installStopHandler();
    if (wasRaw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
        writeOut(kTakeScreen, sizeof kTakeScreen - 1);
        rawActive = true;
    }
    resumed = 1;
    errno = savedErrno;
}

void onResize(int) { resized = 1; }
void onContinue(int) { resumed = 1; }

void installSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onEndSignal;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(s, &action, nullptr);
    action.sa_handler = onAbort;
    sigaction(SIGABRT, &action, nullptr);
    action.sa_handler = onResize;
    sigaction(SIGWINCH, &action, nullptr);
    action.sa_handler = onContinue;
    sigaction(SIGCONT, &action, nullptr);
    installStopHandler();
}

// ---- time and size -------------------------------------------------------------------

TerminalShape readShape(const term::ProbeAnswer& answer) {
    int cellWidth = answer.cellWidth, cellHeight = answer.cellHeight;
    TerminalShape shape;
    shape.sixelWidth = answer.sixelWidth;
    shape.sixelHeight = answer.sixelHeight;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        shape.columns = size.ws_col;
        shape.rows = size.ws_row;
        if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
            cellWidth = size.ws_xpixel / size.ws_col;
            cellHeight = size.ws_ypixel / size.ws_row;
        }
    }
    shape.cellWidth = cellWidth;
    shape.cellHeight = cellHeight;
    return shape;
}

// The "colors" of TERM's terminfo entry, looked for where the terminfo library looks;
// -1 when there is none.
int terminfoColours(const char* termName) {
    if (termName == nullptr || *termName == '\0' || std::strchr(termName, '/') != nullptr) return -1;
    std::vector<std::string> folders;
    if (const char* own = std::getenv("TERMINFO")) folders.emplace_back(own);
    if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS")) {
        for (std::string_view rest = list; !rest.empty();) {
            size_t colon = rest.find(':');
            if (colon != 0) folders.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) folders.emplace_back(system);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(termName[0]));
    for (const std::string& folder : folders) {
        for (const std::string& sub : {std::string(1, termName[0]), std::string(hex)}) {
            std::string path = folder + "/" + sub + "/" + termName;
            UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            if (!fd) continue;
            std::string entry(8192, '\0');  // entries are 4096 bytes at most in the legacy format
            ssize_t n = readAll(fd.get(), entry.data(), entry.size());
            if (n > 0) return term::terminfoColours(std::string_view(entry.data(), static_cast<size_t>(n)));
        }
    }
    return -1;
}

// What the program last wrote in text: its lines, without trailing blanks, and
// without the empty rows below the last written one.
std::string lastTextScreen(Machine& machine) {
    std::vector<std::string> rows = machine.textGrid();
    while (!rows.empty() && rows.back().find_first_not_of(" \0\xFF", 0, 3) == std::string::npos) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) {
        std::string line;
        for (char c : row) appendUtf8(line, cp437ToUnicode(static_cast<uint8_t>(c == '\0' ? ' ' : c)));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line;
        text += "\r\n";
    }
    return text;
}

// ---- the front-end -------------------------------------------------------------------

class TerminalFrontend final : public Frontend {
public:
    TerminalFrontend(ColourDepth depth, ImageProtocol images, const term::ProbeAnswer& answer)
        : writer_(depth, images), images_(images), answer_(answer), shape_(readShape(answer)) {}
    ~TerminalFrontend() override { restoreTerminal(); }

    // Bytes that came with the replies at start: keys typed meanwhile.
    void takeEarlyInput(const std::string& bytes) { decode(bytes); }

    void poll(PollKind kind) override {
        double now = monotonicSeconds();
        // Busy polls come between working steps, perhaps thousands a second.
        if (kind == PollKind::Busy && now - lastCheck_ < kBusyInterval) return;
        lastCheck_ = now;
        pump(0);
        showWhenDue();
        if (kind == PollKind::Idle && !machine().keyWaiting()) {
            machine().captureFrame(idleFrame_);
            pump(idleWait_.milliseconds(idleFrame_, hostLocalSeconds()));
        }
        if (kind == PollKind::Blocking) {
            while (!machine().keyWaiting()) {
                showWhenDue();
                pump(kBlockingSliceMs);
            }
        }
    }

    void beep() override { writeOut("\a", 1); }

    void pause(double seconds) override {
        double end = monotonicSeconds() + std::max(seconds, 0.0);
        pump(0);
        showWhenDue();
        while (!machine().keyWaiting()) {
            double now = monotonicSeconds();
            if (now >= end) break;
            pump(std::min(millisecondsUntil(end, now), kBlockingSliceMs));
            showWhenDue();
        }
    }

    double localSeconds() override { return hostLocalSeconds(); }

    void finish(int) override {
        if (finished_ || !rawActive.load()) return;
        finished_ = true;
        restoreTerminal();
        // The last text screen stays on the normal screen, as it did under DOS.
        std::string text = lastTextScreen(machine());
        writeOut(text.data(), text.size());
    }

private:
    static constexpr double kBusyInterval = 0.002;
    static constexpr double kNoticeSeconds = 3;
    static constexpr const char* kSaveCursor = "\x1b"
                                               "7";  // with the colours
    static constexpr const char* kRestoreCursor = "\x1b"
                                                  "8";
    static constexpr Key kScreenshotKey{0, 134};  // F12, which the program never reads
    static constexpr Key kSheetKey{0, 136};       // Shift+F12, which it does not read either
    // A key or a signal (a resize, a stop) ends the wait at once; the slice only
    // bounds how long the program goes without a look at the terminal.
    static constexpr int kBlockingSliceMs = 1000;
    static constexpr double kTextInterval = 1.0 / 60;
    // A sixel or kitty picture is large; a picture being drawn is resent ten times a
    // second at most.
    static constexpr double kImageInterval = 0.1;

    // Waits up to timeoutMs for input (less when a held ESC or a held-back frame is
    // due), then decodes whatever is there.
    void pump(int timeoutMs) {
        double now = monotonicSeconds();
        if (decoder_.holding()) timeoutMs = std::min(timeoutMs, millisecondsUntil(decoder_.deadline(), now));
        if (showPending_) timeoutMs = std::min(timeoutMs, millisecondsUntil(lastShow_ + interval(), now));
        if (noticeUntil_ != 0) timeoutMs = std::min(timeoutMs, millisecondsUntil(noticeUntil_, now));
        pollfd in{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&in, 1, timeoutMs);
        if (ready > 0) readAvailable(in.revents);
        std::vector<Key> keys;
        decoder_.expire(monotonicSeconds(), keys);
        deliver(keys);
        noteSignals();
        clearNoticeWhenDue();
        if (std::string told = finishedFolderSheet(); !told.empty()) showNotice(told);
    }

    void readAvailable(short revents) {
        std::string bytes;
        char buffer[4096];
        bool closed = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (revents & POLLIN) == 0;
        // Bounded, so that a flood of input cannot keep a poll from returning.
        for (int round = 0; round < 16 && !closed; ++round) {
            ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                closed = true;
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
            queries.noteRead(buffer, static_cast<size_t>(n));
            pollfd more{STDIN_FILENO, POLLIN, 0};
            if (::poll(&more, 1, 0) <= 0 || (more.revents & POLLIN) == 0) break;
        }
        decode(bytes);
        if (closed) endProgram(1, "the terminal was closed");
    }

    void decode(const std::string& bytes) {
        if (bytes.empty()) return;
        std::vector<Key> keys;
        decoder_.feed(bytes, monotonicSeconds(), keys);
        deliver(keys);
    }

    // Keys typed at a screen nobody can see would act blind (open a picture, confirm
    // a deletion): while the notice asking for a larger terminal is up, they are
    // dropped.
    void deliver(const std::vector<Key>& keys) {
        if (screenHidden()) return;
        for (Key key : keys) {
            if (key == kScreenshotKey) {
                takeScreenshot();
            } else if (key == kSheetKey) {
                showNotice(startFolderSheet(hostLocalSeconds()));
            } else {
                machine().pushKey(key);
            }
        }
    }

    // The notice goes below the screen when the terminal has rows to spare, else over
    // its last row until the screen is drawn again; the cursor and colours are saved
    // around it, so that the writer's idea of them stays true.
    void takeScreenshot() {
        std::string name = saveScreenshot(machine(), hostLocalSeconds());
        showNotice(name.empty() ? "The screenshot cannot be written in this folder" : "Screenshot " + name);
    }

    void showNotice(const std::string& notice) {
        int row = std::min(std::max(writer_.rowBelow(), 1), shape_.rows);
        // A longer notice still up is covered to its end.
        std::string text = " " + notice + " ";
        std::string cover(noticeUntil_ != 0 && noticeWidth_ > text.size() ? noticeWidth_ - text.size() : 0, ' ');
        std::string out = kSaveCursor +
                          ("\x1b[" + std::to_string(row) + ";1H\x1b[0;30;47m" + text + "\x1b[0m" + cover) +
                          kRestoreCursor;
        writeOut(out.data(), out.size());
        noticeWidth_ = text.size();
        noticeUntil_ = monotonicSeconds() + kNoticeSeconds;
    }

    void clearNoticeWhenDue() {
        if (noticeUntil_ == 0 || monotonicSeconds() < noticeUntil_) return;
        noticeUntil_ = 0;
        writer_.invalidate();
        show();
    }

    bool screenHidden() const {
        return writer_.showsNotice() || shape_.columns < term::kNeededColumns || shape_.rows < term::kNeededRows;
    }

    void noteSignals() {
        if (resumed) {
            resumed = 0;
            writer_.invalidate();
            shape_ = readShape(answer_);
            show();
        }
        if (resized) {
            resized = 0;
            shape_ = readShape(answer_);
            show();
        }
    }

    double interval() const { return images_ != ImageProtocol::None && !frame_.text ? kImageInterval : kTextInterval; }

    void showWhenDue() {
        if (monotonicSeconds() - lastShow_ < interval()) {
            showPending_ = true;
            return;
        }
        show();
    }

    void show() {
        if (!rawActive.load()) return;
        machine().captureFrame(frame_);
        out_.clear();
        writer_.draw(frame_, shape_, out_);
        if (!out_.empty()) writeOut(out_.data(), out_.size());
        lastShow_ = monotonicSeconds();
        showPending_ = false;
    }

    term::ScreenWriter writer_;
    term::KeyDecoder decoder_;
    ImageProtocol images_;
    term::ProbeAnswer answer_;  // the cell size, when the window size has no pixels; the image limit
    TerminalShape shape_;
    Frame frame_;
    Frame idleFrame_;
    IdleWait idleWait_;
    std::string out_;
    double lastCheck_ = -1;
    double lastShow_ = -1;
    bool showPending_ = false;
    bool finished_ = false;
    double noticeUntil_ = 0;  // the notice is up until then
    size_t noticeWidth_ = 0;  // its columns
};

}  // namespace

std::unique_ptr<Frontend> makeTerminalFrontend(std::string* why) {
    auto fail = [why](const char* reason) -> std::unique_ptr<Frontend> {
        if (why != nullptr) *why = reason;
        return nullptr;
    };
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        return fail("standard input and output are not a terminal");
    }
    const char* termName = std::getenv("TERM");
    if (termName != nullptr && std::string_view(termName) == "dumb") {
        return fail("TERM=dumb is a terminal that cannot be driven (no colours, no cursor movement)");
    }
    if (rawActive.load() || tcgetattr(STDIN_FILENO, &savedMode) != 0) return fail("the terminal's mode cannot be read");

    // Keys as they come, no echo, no flow control (Ctrl+S and Ctrl+Q are keys too);
    // ISIG stays, so Ctrl+C ends the program and Ctrl+Z stops it as anywhere else.
    // Output processing stays too, so that a message on standard error keeps its
    // line breaks.
    rawMode = savedMode;
    rawMode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    rawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    rawMode.c_cflag |= CS8;
    rawMode.c_cc[VMIN] = 1;
    rawMode.c_cc[VTIME] = 0;
    installSignals();
    static bool registered = false;
    if (!registered) {
        std::atexit(restoreTerminal);
        registered = true;
    }
    if (tcsetattr(STDIN_FILENO, TCSANOW, &rawMode) != 0) return fail("the terminal's mode cannot be set");
    rawActive = true;

    std::string replies;
    queries.ask(term::probeQueries(term::insideMultiplexer(std::getenv("TMUX"), termName)), replies);
    term::ProbeAnswer answer = term::readProbeAnswer(replies);
    // Inside tmux the kitty variables are the outer terminal's, which tmux hides.
    const char* kittyWindow = std::getenv("TMUX") == nullptr ? std::getenv("KITTY_WINDOW_ID") : nullptr;
    ImageProtocol images = ImageProtocol::None;
    if (answer.kitty || term::kittyFrom(termName, kittyWindow)) {
        images = ImageProtocol::Kitty;
    } else if (answer.sixel) {
        images = ImageProtocol::Sixel;
        // As many colour registers as a VGA has (VT340 emulations start with 16); the
        // terminal answers how it went.
        queries.ask("\x1b[?1;3;256S", replies);
    }
    ColourDepth depth =
        term::colourDepthFrom(term::trueColourFrom(std::getenv("COLORTERM")) || images == ImageProtocol::Kitty,
                              answer.colours, terminfoColours(termName), termName);

    auto frontend = std::make_unique<TerminalFrontend>(depth, images, answer);
    writeOut(kTakeScreen, sizeof kTakeScreen - 1);
    frontend->takeEarlyInput(replies);
    return frontend;
}

}  // namespace pc
