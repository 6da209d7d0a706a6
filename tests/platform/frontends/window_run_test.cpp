// SPDX-License-Identifier: MIT
// The window front-end for real: qel on a private X server, typed at with real X key
// events, its window read back from the server. Skipped where Xvfb or xdotool is not
// installed (they come from Debian's xvfb, xdotool and x11-apps packages).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/common/frontends.h"
#include "support/qel_run.h"

namespace {

using testing_support::Image;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;

bool Installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with these extra environment entries and its output in files, in
// the folder cwd (empty: the test's own).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
            const std::string& err, const std::string& cwd = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The exit status, or -1 (and the program killed) when it does not end in time.
int WaitFor(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A private X server, gone at the end of the test.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number when it is ready for clients.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        while (::poll(&ready, 1, 20000) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (WaitFor(pid_, 10) < 0) kill(pid_, SIGKILL);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }

    // A command run against this server, cut off after 30 s.
    int run(const std::string& command) const {
        return std::system(("DISPLAY=" + display_ + " timeout 30 " + command + " >/dev/null 2>&1").c_str());
    }
    std::string output(const std::string& command) const {
        std::string result;
        FILE* pipe = popen(("DISPLAY=" + display_ + " timeout 30 " + command + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return result;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) result += buffer;
        pclose(pipe);
        while (!result.empty() && (result.back() == '\n' || result.back() == ' ')) result.pop_back();
        return result;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 8) return false;
    }
    return true;
}

// A window dump of xwd: a header of big-endian 32-bit fields, a colour map, then rows
// of 24 or 32-bit true-colour pixels. Anything else reads as an empty image.
Image ReadXwd(const std::string& data) {
    auto field = [&](size_t index) -> uint32_t {
        size_t at = index * 4;
        if (at + 4 > data.size()) return 0;
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(data[at + i]);
        return v;
    };
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    Image image;
    size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
    size_t bytes = (bitsPerPixel + 7) / 8;
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || width > 8192 || height > 8192 ||
        bytesPerLine < width * bytes || start + static_cast<size_t>(bytesPerLine) * height > data.size()) {
        return image;
    }
    auto component = [](uint32_t pixel, uint32_t mask) -> uint8_t {
        if (mask == 0) return 0;
        int shift = __builtin_ctz(mask);
        return static_cast<uint8_t>((pixel & mask) >> shift);
    };
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const char* p = data.data() + start + static_cast<size_t>(y) * bytesPerLine + x * bytes;
            uint32_t pixel = 0;
            for (size_t i = 0; i < bytes; ++i) {
                uint32_t b = static_cast<uint8_t>(p[i]);
                pixel |= byteOrder == 0 ? b << (8 * i) : b << (8 * (bytes - 1 - i));
            }
            image.rgb.push_back(component(pixel, redMask));
            image.rgb.push_back(component(pixel, greenMask));
            image.rgb.push_back(component(pixel, blueMask));
        }
    }
    return image;
}

// Without a display that opens, a run asked to use the window ends at once with one
// line and status 2; the automatic choice, with no terminal either, says that there is
// nothing to show the screen on. Display :4093 has no server.
TEST(WindowStart, WithoutADisplayTheRunEndsAtOnceAndSaysWhy) {
    if (std::getenv("QEL_BINARY") == nullptr) GTEST_SKIP() << "QEL_BINARY is not set";
    TempDir out;
    struct Case {
        std::vector<std::string> args, env;
        std::string says;
    };
    const Case cases[] = {
        {{"--frontend", "window"},
         {"DISPLAY=", "WAYLAND_DISPLAY="},
         "qel: the window cannot open: there is no display"},
        {{"--frontend", "window"},
         {"DISPLAY=:4093", "WAYLAND_DISPLAY="},
         "qel: the window cannot open: the display :4093"},
        {{}, {"DISPLAY=:4093", "WAYLAND_DISPLAY="}, "qel: there is nothing to show the screen on"},
        {{}, {"DISPLAY=", "WAYLAND_DISPLAY="}, "--frontend headless"},
    };
    // D-Bus's allocations, kept to the end of the process, are not ours.
    std::string suppressions = out / "leaks.supp";
    testing_support::WriteHostFile(suppressions, std::string("leak:libdbus-1.so\n"));
    for (const Case& c : cases) {
        std::vector<std::string> args = {std::getenv("QEL_BINARY")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(out.path());
        std::vector<std::string> env = c.env;
        env.push_back("SDL_VIDEODRIVER=");
        env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions);
        pid_t pid = Spawn(args, env, out / "out", out / "err");
        EXPECT_EQ(WaitFor(pid, 20), 2) << c.says;
        std::string err = testing_support::ReadHostFile(out / "err");
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
        if (!Installed("xwd")) GTEST_SKIP() << "needs xwd";
        if (std::getenv("QEL_BINARY") == nullptr) GTEST_SKIP() << "QEL_BINARY is not set";
        x_ = std::make_unique<XServer>();
        if (x_->display().empty()) GTEST_SKIP() << "Xvfb did not start";
        testing_support::WriteHostFile(dir_ / "A.PCX", std::string(""));
        mkdir((dir_ / "OTHER").c_str(), 0700);
        mkdir((dir_ / "SUB").c_str(), 0700);
    }

    // qel in the window on the test's directory (as D:, so that its name on the screen
    // does not hang on the host's temporary names); the window's X id once it is shown.
    std::string start(const std::string& screenshot, const std::vector<std::string>& options = {}) {
        // SDL's own drawing, not a software OpenGL, and D-Bus's allocations kept to the
        // end of the process: what the leak checker then finds is ours.
        std::string suppressions = out_ / "leaks.supp";
        testing_support::WriteHostFile(suppressions, std::string("leak:libdbus-1.so\n"));
        std::vector<std::string> args = {std::getenv("QEL_BINARY"), "--frontend", "window", "--screenshot", screenshot};
        args.insert(args.end(), options.begin(), options.end());
        for (const std::string& a : {std::string("--drive"), "D=" + dir_.path(), std::string("D:\\")})
            args.push_back(a);
        pid_ = Spawn(args,
                     {"DISPLAY=" + x_->display(), "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                      "SDL_FRAMEBUFFER_ACCELERATION=0", "LSAN_OPTIONS=suppressions=" + suppressions},
                     out_ / "out", out_ / "err", out_.path());
        std::string id = x_->output("xdotool search --sync --onlyvisible --name '^qel'");
        if (id.find('\n') != std::string::npos) id.resize(id.find('\n'));
        if (!id.empty()) x_->run("xdotool windowfocus --sync " + id);
        return id;
    }

    // The window's contents as the X server holds them.
    Image grab(const std::string& id) {
        std::string dump = out_ / "window.xwd";
        x_->run("xwd -silent -id " + id + " -out " + dump);
        return ReadXwd(testing_support::ReadHostFile(dump));
    }

    void TearDown() override {
        if (pid_ > 0) WaitFor(pid_, 1);
    }

    std::unique_ptr<XServer> x_;
    TempDir dir_, out_;
    pid_t pid_ = -1;
};

// Pixels of a 640x480 window that do not show a 720x400 text screen: only those are
// checked where the neighbouring source dots agree, since the others are smoothed.
struct Comparison {
    int checked = 0, wrong = 0, firstX = -1, firstY = -1;
};

Comparison CompareStretched(const Image& shown, const Image& expected) {
    Comparison c;
    if (shown.width != 640 || shown.height != 480 || expected.width != 720 || expected.height != 400) return c;
    for (int y = 24; y < 480; ++y) {  // below the title bar and its clock
        double source = (y + 0.5) * 400 / 480 - 0.5;
        int y0 = static_cast<int>(source), y1 = std::min(y0 + 1, 399);
        for (int x = 0; x < 640; ++x) {
            double across = (x + 0.5) * 720 / 640 - 0.5;
            int x0 = static_cast<int>(across), x1 = std::min(x0 + 1, 719);
            uint32_t want = expected.at(x0, y0);
            if (want != expected.at(x0, y1) || want != expected.at(x1, y0) || want != expected.at(x1, y1)) continue;
            ++c.checked;
            if (Near(shown.at(x, y), want)) continue;
            if (c.wrong++ == 0) c.firstX = x, c.firstY = y;
        }
    }
    return c;
}

// The blinking cursor's few pixels may differ.
constexpr int kCursorPixels = 32;

// The headless run's screen, the same keys typed at the window, and what the window
// shows of it.
TEST_F(WindowRun, TypedKeysReachTheProgramAndItsScreenIsShown) {
    RunQel({"--frontend", "headless", "--keys", "{Down}d{Esc}{Down}{Enter}{Shot:" + (out_ / "headless.png") + "}{Esc}",
            "--screenshot", out_ / "headless-end.png", "--drive", "D=" + dir_.path(), "D:\\"});
    Image expected = ReadPng(out_ / "headless.png");
    Image expectedEnd = ReadPng(out_ / "headless-end.png");
    ASSERT_EQ(expected.width, 720);
    ASSERT_EQ(expectedEnd.width, 720);

    std::string id = start(out_ / "window-end.png");
    ASSERT_FALSE(id.empty()) << "no window appeared";
    // "d" comes as text input, the rest as key-downs. Alt+D is a BIOS key the browser
    // ignores, and must not be typed as a "d" as well. Alt+Enter goes to full screen
    // and back, after which the window must have its old size again.
    x_->run("xdotool key --delay 150 alt+d Down d Escape alt+Return alt+Return Down Return");
    // The program and the window catch up in their own time.
    Image shown;
    Comparison seen;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);;) {
        shown = grab(id);
        seen = CompareStretched(shown, expected);
        if (seen.checked > 0 && seen.wrong <= kCursorPixels) break;
        if (std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    x_->run("xdotool key Escape");
    ASSERT_EQ(WaitFor(pid_, 30), 0) << testing_support::ReadHostFile(out_ / "err");
    pid_ = -1;

    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    EXPECT_GT(seen.checked, 640 * 250);
    EXPECT_LE(seen.wrong, kCursorPixels) << "first at " << seen.firstX << "," << seen.firstY;

    // The end screens agree but for the title bar's clock.
    Image end = ReadPng(out_ / "window-end.png");
    ASSERT_EQ(end.width, 720);
    ASSERT_EQ(end.height, 400);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 16; y < 400; ++y) {
        for (int x = 0; x < 720; ++x) {
            if (end.at(x, y) == expectedEnd.at(x, y)) continue;
            if (differing++ == 0) firstX = x, firstY = y;
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
}

TEST_F(WindowRun, LetterboxesTheFourThirdsPictureInAWideWindow) {
    std::string id = start(out_ / "end.png");
    ASSERT_FALSE(id.empty()) << "no window appeared";
    // At the screen's corner, so that all of it can be read back.
    x_->run("xdotool windowmove --sync " + id + " 0 0 windowsize --sync " + id + " 1000 480");
    // The picture is 640 wide in the middle: black bars of 180 on each side, and the
    // title bar (cyan) across the picture's top. Until the program has drawn the new
    // size, the window may still hold the old picture at its left edge (the X server
    // keeps it when the window grows), which has colour at 181 too: only the whole
    // layout tells that the redraw has come.
    auto letterboxed = [](const Image& shown) {
        return shown.width == 1000 && shown.height == 480 && shown.at(10, 5) == 0 && shown.at(179, 5) == 0 &&
               shown.at(181, 5) != 0 && shown.at(818, 5) != 0 && shown.at(820, 5) == 0 && shown.at(990, 5) == 0;
    };
    Image shown;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);;) {
        shown = grab(id);
        if (letterboxed(shown) || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    x_->run("xdotool key Escape");
    ASSERT_EQ(WaitFor(pid_, 30), 0);
    pid_ = -1;
    ASSERT_EQ(shown.width, 1000);
    ASSERT_EQ(shown.height, 480);
    for (int y : {0, 100, 479}) {
        EXPECT_EQ(shown.at(10, y), 0u);
        EXPECT_EQ(shown.at(179, y), 0u);
        EXPECT_EQ(shown.at(820, y), 0u);
        EXPECT_EQ(shown.at(990, y), 0u);
    }
    EXPECT_NE(shown.at(181, 5), 0u);
    EXPECT_NE(shown.at(818, 5), 0u);
}

// Waits until the window shows what `shows` looks for, for up to 30 s.
template <typename F>
Image GrabUntil(const std::function<Image()>& grab, F shows) {
    Image shown;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);;) {
        shown = grab();
        if (shows(shown) || std::chrono::steady_clock::now() > until) return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// --scale fit fills the height of a window too small for a second whole multiple:
// 1000x700 shows a 933x700 picture where whole multiples give 640x480.
TEST_F(WindowRun, FitScaleFillsTheWindowWithTheLargestFourThirdsPicture) {
    std::string id = start(out_ / "end.png", {"--scale", "fit"});
    ASSERT_FALSE(id.empty()) << "no window appeared";
    x_->run("xdotool windowmove --sync " + id + " 0 0 windowsize --sync " + id + " 1000 700");
    auto fitted = [](const Image& shown) {
        return shown.width == 1000 && shown.height == 700 && shown.at(20, 5) == 0 && shown.at(40, 5) != 0 &&
               shown.at(960, 5) != 0 && shown.at(975, 5) == 0;
    };
    Image shown = GrabUntil([&] { return grab(id); }, fitted);
    x_->run("xdotool key Escape");
    ASSERT_EQ(WaitFor(pid_, 30), 0) << testing_support::ReadHostFile(out_ / "err");
    pid_ = -1;
    EXPECT_TRUE(fitted(shown)) << shown.width << "x" << shown.height;
}

// --fullscreen starts at the screen's size (1280x1024), the picture fitted: 1280x960
// between bars of 32.
TEST_F(WindowRun, FullScreenStartsFullAndFitted) {
    std::string id = start(out_ / "end.png", {"--fullscreen"});
    ASSERT_FALSE(id.empty()) << "no window appeared";
    auto full = [](const Image& shown) {
        return shown.width == 1280 && shown.height == 1024 && shown.at(640, 20) == 0 && shown.at(640, 40) != 0 &&
               shown.at(640, 1000) == 0;
    };
    Image shown = GrabUntil([&] { return grab(id); }, full);
    x_->run("xdotool key Escape");
    ASSERT_EQ(WaitFor(pid_, 30), 0) << testing_support::ReadHostFile(out_ / "err");
    pid_ = -1;
    EXPECT_TRUE(full(shown)) << shown.width << "x" << shown.height;
}

// The title names the program and the browser's folder.
TEST_F(WindowRun, TitleNamesTheBrowsersFolder) {
    std::string id = start(out_ / "end.png");
    ASSERT_FALSE(id.empty()) << "no window appeared";
    std::string title;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);;) {
        title = x_->output("xdotool getwindowname " + id);
        if (title == "qel - D:\\" || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    x_->run("xdotool key Escape");
    ASSERT_EQ(WaitFor(pid_, 30), 0);
    pid_ = -1;
    EXPECT_EQ(title, "qel - D:\\");
}

// The names in a folder that start with a prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::string(entry->d_name).rfind(prefix, 0) == 0) names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

// F12 writes what is shown, at 4:3, in the current folder; the program never sees it.
TEST_F(WindowRun, ScreenshotKeyWritesTheScreenInTheCurrentFolder) {
    std::string id = start(out_ / "end.png");
    ASSERT_FALSE(id.empty()) << "no window appeared";
    x_->run("xdotool key F12");
    std::vector<std::string> shots;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);;) {
        shots = FilesStartingWith(out_.path(), "qel-");
        if (!shots.empty() || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    x_->run("xdotool key Escape");
    ASSERT_EQ(WaitFor(pid_, 30), 0) << testing_support::ReadHostFile(out_ / "err");
    pid_ = -1;
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].size(), std::string("qel-20261222-094000.png").size()) << shots[0];
    Image shot = ReadPng(out_ / shots[0]);
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 540);
}

// The front-end in a child process (SDL's threads and allocations stay there), with
// SDL's disk audio driver writing what would be played to a file.
TEST_F(WindowRun, BeepIsOneShortTonePauseWaitsOrEndsAtAKey) {
    std::string audio = out_ / "audio.raw";
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);  // the disk driver announces itself loudly
        dup2(quiet, 2);
        setenv("DISPLAY", x_->display().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        int code = 0;
        {
            auto window = pc::makeWindowFrontend();
            if (!window) _exit(10);
            pc::FrontendScope shown(*window);
            // Beeps close together make one tone, not a backlog.
            window->beep();
            window->beep();
            window->beep();
            auto start = std::chrono::steady_clock::now();
            window->pause(0.6);
            double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (waited < 0.55 || waited > 5) code = 11;
            pc::pushKey(pc::Key{'x', 0});
            start = std::chrono::steady_clock::now();
            window->pause(5);
            waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (waited > 1) code = 12;
        }
        _exit(code);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitFor(child, 60), 0) << "10: no window, 11: pause of 0.6 s, 12: pause not ended by a key";

    std::string bytes = testing_support::ReadHostFile(audio);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    size_t first = 0, last = samples.size();
    while (first < samples.size() && samples[first] == 0) ++first;
    while (last > first && samples[last - 1] == 0) --last;
    ASSERT_LT(first, last) << "no sound at all";
    // 44100 samples a second, as the front-end asks for (the disk driver takes it).
    double seconds = static_cast<double>(last - first) / 44100;
    EXPECT_NEAR(seconds, 0.2, 0.01);
    int crossings = 0;
    for (size_t i = first + 1; i < last; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings / 2 / seconds, 800, 20);
}

// Where there is no sound, the beep is silent, and so is standard error: no sound
// library reports what it cannot find. (No sound server runs in the empty runtime
// folder; a machine with a sound card plays the tone, and says nothing either.)
TEST_F(WindowRun, BeepWithoutSoundSaysNothing) {
    std::string err = out_ / "stderr";
    TempDir runtime;
    pid_t child = fork();
    if (child == 0) {
        int to = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(to, 2);
        setenv("DISPLAY", x_->display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("PULSE_SERVER");
        setenv("SDL_RENDER_DRIVER", "software", 1);
        {
            auto window = pc::makeWindowFrontend();
            if (!window) _exit(10);
            pc::FrontendScope shown(*window);
            window->beep();
            window->pause(0.3);
        }
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitFor(child, 60), 0) << "10: no window";
    EXPECT_EQ(testing_support::ReadHostFile(err), "");
}

}  // namespace
