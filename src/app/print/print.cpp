// SPDX-License-Identifier: MIT
#include "app/print/print.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "app/thumbnail/thumbnail.h"
#include "base/text.h"
#include "batch/convert.h"
#include "platform/frontends/terminal/colour.h"
#include "platform/frontends/terminal/images.h"
#include "platform/frontends/terminal/probe.h"
#include "platform/frontends/terminal/queries.h"
#include "platform/host_io.h"
#include "base/integer.h"

namespace print {
namespace {

using pc::term::ColourDepth;
using pc::term::ImageProtocol;
using pc::term::Rgb8;

constexpr int kUsageStatus = 2;
constexpr const char* kUsage = "Usage: qel --print FILE...\n";
// Cells of this shape when the terminal gives no size in pixels.
constexpr int kDefaultCellWidth = 10, kDefaultCellHeight = 20;
// Wider sixel images than this vanish on terminals of the VT340's limits, when the
// terminal does not say its own.
constexpr int kSixelMaxWidth = 1000;

struct Indexed {
    std::vector<uint8_t> pixels;
    std::array<Rgb8, 256> palette{};
};

// The PC shows at most 256 colours at once; should a picture hold more, each is cut to
// 3-3-2 bits rather than lost.
Indexed indexColours(const pc::RgbImage& picture) {
    Indexed out;
    size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    out.pixels.resize(count);
    std::unordered_map<uint32_t, size_t> index;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &picture.rgb[i * 3];
        uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        auto [at, added] = index.try_emplace(key, index.size());
        if (index.size() > 256) {
            for (unsigned c = 0; c < 256; ++c) {
                out.palette[c] = {static_cast<uint8_t>((c >> 5) * 255 / 7),
                                  static_cast<uint8_t>(((c >> 2) & 7) * 255 / 7),
                                  static_cast<uint8_t>((c & 3) * 255 / 3)};
            }
            for (size_t j = 0; j < count; ++j) {
                const uint8_t* q = &picture.rgb[j * 3];
                out.pixels[j] = static_cast<uint8_t>((q[0] & 0xE0) | ((q[1] >> 3) & 0x1C) | (q[2] >> 6));
            }
            return out;
        }
        if (added) out.palette[at->second] = {p[0], p[1], p[2]};
        out.pixels[i] = static_cast<uint8_t>(at->second);
    }
    return out;
}

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

void appendColour(std::string& out, Rgb8 c, ColourDepth depth, bool background) {
    out += "\x1b[";
    if (depth == ColourDepth::TrueColour) {
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, c.red);
        out += ';';
        appendNumber(out, c.green);
        out += ';';
        appendNumber(out, c.blue);
    } else if (depth == ColourDepth::Palette256) {
        out += background ? "48;5;" : "38;5;";
        appendNumber(out, pc::term::nearestXterm256(c));
    } else {
        int n = pc::term::nearestAnsi16(c);
        appendNumber(out, (n < 8 ? 30 + n : 90 + n - 8) + (background ? 10 : 0));
    }
    out += 'm';
}

void appendHalfBlocks(std::string& out, const Indexed& picture, int width, int height, const Terminal& terminal,
                      int rows) {
    std::vector<Rgb8> points =
        pc::term::averageScale(picture.pixels, width, height, picture.palette, terminal.columns, rows * 2);
    // The caller has made sure of at least one column and one row.
    const auto columns = static_cast<size_t>(terminal.columns);
    const auto rowCount = static_cast<size_t>(rows);
    for (size_t row = 0; row < rowCount; ++row) {
        std::optional<Rgb8> pen, paper;
        for (size_t column = 0; column < columns; ++column) {
            Rgb8 top = points[row * 2 * columns + column];
            Rgb8 bottom = points[(row * 2 + 1) * columns + column];
            if (pen != top) appendColour(out, top, terminal.depth, false);
            if (paper != bottom) appendColour(out, bottom, terminal.depth, true);
            pen = top;
            paper = bottom;
            out += "\xE2\x96\x80";  // upper half block: the top point in front, the bottom behind
        }
        out += "\x1b[0m\r\n";
    }
}

}  // namespace

std::string encodePicture(const pc::RgbImage& picture, const Terminal& terminal, int id) {
    if (picture.width <= 0 || picture.height <= 0 || terminal.columns <= 0) return {};
    Indexed indexed = indexColours(picture);
    int cellWidth = terminal.cellWidth > 0 ? terminal.cellWidth : kDefaultCellWidth;
    int cellHeight = terminal.cellHeight > 0 ? terminal.cellHeight : kDefaultCellHeight;
    // 4:3 at the terminal's width, in rows of its cells.
    int rows = std::max(1, static_cast<int>(RoundHalfAway(terminal.columns * cellWidth * 0.75 / cellHeight)));
    std::string out = "\r";
    switch (terminal.images) {
        case ImageProtocol::Sixel: {
            int width =
                std::min(terminal.columns * cellWidth, terminal.sixelWidth > 0 ? terminal.sixelWidth : kSixelMaxWidth);
            // 4:3 inside the tallest image it draws too.
            if (terminal.sixelHeight > 0) width = std::min(width, terminal.sixelHeight * 4 / 3);
            int height = std::max(1, width * 3 / 4);
            std::vector<uint8_t> scaled =
                pc::term::nearestScale(indexed.pixels, picture.width, picture.height, width, height);
            pc::term::appendSixel(out, scaled, width, 0, height, indexed.palette);
            out += "\r\n";
            break;
        }
        case ImageProtocol::Kitty:
            // The image is placed without moving the cursor: the lines are made first (the
            // terminal scrolls for them), the image goes at their top, the cursor below.
            out += std::string(static_cast<size_t>(rows), '\n');
            out += "\x1b[" + std::to_string(rows) + "A";
            pc::term::appendKittyImage(out, indexed.pixels, picture.width, picture.height, indexed.palette, id,
                                       terminal.columns, rows);
            out += "\x1b[" + std::to_string(rows) + "B\r";
            break;
        case ImageProtocol::None:
            // Two points a cell, each half a cell high.
            appendHalfBlocks(out, indexed, picture.width, picture.height, terminal, rows);
            break;
    }
    return out;
}

namespace {

int usage(const std::string& message) {
    std::fprintf(stderr, "qel: %s\n%sTry 'qel --help' for more information.\n", EscapeControls(message).c_str(),
                 kUsage);
    return kUsageStatus;
}

// The terminal's own device and what has been asked on it. Its answers are read with
// the mode set for that, which is given back before the signals that could end the
// program in between are let through; what is still to come is read before the
// terminal goes back to the shell, so that no late answer reaches the next command.
class AskedTerminal {
public:
    AskedTerminal() : fd_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)), queries_(fd_.get(), fd_.get()) {}
    ~AskedTerminal() {
        if (queries_.waiting()) whileAnswering([](pc::term::TerminalQueries& queries) { queries.settle(); });
    }
    AskedTerminal(const AskedTerminal&) = delete;
    AskedTerminal& operator=(const AskedTerminal&) = delete;

    // Runs work on the queries with the terminal's input unechoed and as it comes;
    // nothing when there is no terminal or its mode cannot be set.
    template <typename Work>
    void whileAnswering(Work work) {
        termios saved{};
        if (!fd_ || tcgetattr(fd_.get(), &saved) != 0) return;
        sigset_t ending, old;
        sigemptyset(&ending);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&ending, s);
        sigprocmask(SIG_BLOCK, &ending, &old);
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(fd_.get(), TCSANOW, &raw) == 0) {
            work(queries_);
            tcsetattr(fd_.get(), TCSANOW, &saved);
        }
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }

private:
    pc::UniqueFd fd_;
    pc::term::TerminalQueries queries_;
};

// Asks the terminal what it can show, on its own device, for up to 200 ms (the device
// attributes, answered last, end the wait early), and a sixel terminal for the VGA's
// colour registers.
Terminal describeTerminal(AskedTerminal& tty) {
    Terminal terminal;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        terminal.columns = size.ws_col;
        if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_row > 0) {
            terminal.cellWidth = size.ws_xpixel / size.ws_col;
            terminal.cellHeight = size.ws_ypixel / size.ws_row;
        }
    }
    const char* termName = std::getenv("TERM");
    pc::term::ProbeAnswer answer;
    // Inside tmux the kitty variables are the outer terminal's, which tmux hides.
    const char* kittyWindow = std::getenv("TMUX") == nullptr ? std::getenv("KITTY_WINDOW_ID") : nullptr;
    tty.whileAnswering([&](pc::term::TerminalQueries& queries) {
        std::string replies;
        queries.ask(pc::term::probeQueries(pc::term::insideMultiplexer(std::getenv("TMUX"), termName)), replies);
        answer = pc::term::readProbeAnswer(replies);
        if (answer.sixel && !answer.kitty && !pc::term::kittyFrom(termName, kittyWindow)) {
            // As many colour registers as a VGA has (VT340 emulations start with 16); the
            // terminal answers how it went.
            queries.ask("\x1b[?1;3;256S", replies);
        }
    });
    if (terminal.cellWidth <= 0 || terminal.cellHeight <= 0) {
        terminal.cellWidth = answer.cellWidth;
        terminal.cellHeight = answer.cellHeight;
    }
    terminal.sixelWidth = answer.sixelWidth;
    terminal.sixelHeight = answer.sixelHeight;
    if (answer.kitty || pc::term::kittyFrom(termName, kittyWindow)) {
        terminal.images = ImageProtocol::Kitty;
    } else if (answer.sixel) {
        terminal.images = ImageProtocol::Sixel;
    }
    terminal.depth = pc::term::colourDepthFrom(
        pc::term::trueColourFrom(std::getenv("COLORTERM")) || terminal.images == ImageProtocol::Kitty, answer.colours,
        -1, termName);
    return terminal;
}

bool writeOut(const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

}  // namespace

int runPrint(const std::vector<pc::CommandLineItem>& items) {
    using Kind = pc::CommandLineItem::Kind;
    std::vector<std::string> files;
    for (const pc::CommandLineItem& item : items) {
        if (item.kind == Kind::Unknown || item.kind == Kind::Ambiguous) return usage("--print takes no other options");
        if (std::string fault = pc::faultText(item); !fault.empty()) return usage(fault);
        if (item.kind == Kind::Argument) files.push_back(item.text);
    }
    if (files.empty()) return usage("--print needs a picture to print");
    if (!isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "qel: --print writes pictures into a terminal, and standard output is not one\n");
        return kUsageStatus;
    }
    if (const char* termName = std::getenv("TERM"); termName != nullptr && std::string_view(termName) == "dumb") {
        std::fprintf(stderr, "qel: --print: TERM=dumb is a terminal that shows no colours\n");
        return kUsageStatus;
    }
    AskedTerminal tty;
    Terminal terminal = describeTerminal(tty);

    thumbnail::WorkFolder work;
    if (std::string problem = thumbnail::readyToConvert(work); !problem.empty()) {
        std::fprintf(stderr, "qel: %s\n", EscapeControls(problem).c_str());
        return 1;
    }
    int status = 0;
    // Kitty images of earlier runs stay in the scroll-back under their ids: a new id
    // each time keeps them.
    int id = static_cast<int>(getpid() % 100000) * 100;
    for (const std::string& file : files) {
        batch::Job job;
        job.source = file;
        job.output = work.path + "/shown.png";
        batch::Result result = batch::convertFile(job, batch::ConvertSettings{});
        pc::RgbImage shown;
        if (result.output.empty()) {
            std::fprintf(stderr, "qel: %s: %s\n", EscapeControls(file).c_str(), EscapeControls(result.message).c_str());
            status = 1;
            continue;
        }
        bool read = thumbnail::readRgbPng(job.output, shown);
        unlink(job.output.c_str());
        if (!read) {
            std::fprintf(stderr, "qel: %s: the picture could not be read back\n", EscapeControls(file).c_str());
            status = 1;
            continue;
        }
        if (!writeOut(encodePicture(shown, terminal, ++id))) {
            std::fprintf(stderr, "qel: cannot write to standard output: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
    }
    batch::finishConverter();
    return status;
}

}  // namespace print
