// SPDX-License-Identifier: MIT
// What a run does to the host's files: it never waits on a file that is no file (a FIFO
// a file manager's thumbnailer or a user meets in a folder), looking at pictures
// writes nothing but what the user saves, and no file's name reaches a terminal raw.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::HostFolderEntries;
using testing_support::ReadHostFile;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// A FIFO with no writer under a picture's name: every way of opening a user's file ends
// at once, with status 1 and the file's name, and never waits on it. Should a run wait
// after all, a writer opens the FIFO and closes it, so that the test fails, not hangs.
TEST(HostFiles, AFifoIsRefusedWithoutWaiting) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"thumbnail of a type with a mark", {"--thumbnail", "128", dir / "PIPE.PCX", dir / "out.png"}},
        {"thumbnail of a type without one", {"--thumbnail", "128", dir / "PIPE.GIF", dir / "out.png"}},
        {"view", {"--frontend", "headless", "--keys", " ", dir / "PIPE.PCX"}},
        {"save", {"--save", "bmp", "--out", dir.path(), dir / "PIPE.PCX"}},
    };
    for (const char* pipe : {"PIPE.PCX", "PIPE.GIF"}) ASSERT_EQ(mkfifo((dir / pipe).c_str(), 0600), 0);
    for (const Case& c : cases) {
        std::atomic<bool> done = false;
        std::thread unblock([&] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            for (const char* pipe : {"PIPE.PCX", "PIPE.GIF"}) {
                int fd = open((dir / pipe).c_str(), O_WRONLY | O_NONBLOCK);  // fails without a reader
                if (fd >= 0) close(fd);
            }
        });
        auto start = std::chrono::steady_clock::now();
        auto run = RunQel(c.args);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        done = true;
        unblock.join();
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_LT(seconds, 1.0) << c.name;
        EXPECT_NE(run.err.find("PIPE."), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(HostFolderEntries(dir.path()), (std::vector<std::string>{"PIPE.GIF", "PIPE.PCX"})) << c.name;
    }
}

// Names of the program's own files and of its partly written ones: none may appear in
// a folder that others share.
bool IsOwnFileName(const std::string& name) {
    return name.find("QEL-") != std::string::npos || name.find("$$$") != std::string::npos ||
           name.find(".part") != std::string::npos;
}

// Without a home or a runtime folder, the browser lists a folder, shows a picture and
// saves it beside it; the saved file is the only file the run makes (its own files
// are the emulated PC's, on its RAM disk).
TEST(HostFiles, BrowsingWritesNothingButWhatIsSaved) {
    TempDir dir;
    for (const char* folder : {"pics", "cwd", "tmpdir"}) ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
    WriteHostFile(dir / "pics/CAT.V13", testing_support::Mode13Image(4));
    std::vector<std::string> sharedBefore = HostFolderEntries("/tmp");

    testing_support::QelStart start;
    start.workingDir = dir / "cwd";
    start.environment = {{"HOME", "/nonexistent"}, {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", dir / "tmpdir"}};
    // The list: .., CAT.V13. The picture shown, then saved as BMP, and the end.
    auto run = RunQel({"--frontend", "headless", "--clock", "2026-12-22T09:40:00", "--keys",
                       "{Home}{Down}{Enter} S{Enter}{Esc}", dir / "pics/"},
                      start);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(HostFolderEntries(dir / "pics"), (std::vector<std::string>{"CAT.BMP", "CAT.V13"}));
    EXPECT_EQ(HostFolderEntries(dir / "cwd"), std::vector<std::string>{});
    EXPECT_EQ(HostFolderEntries(dir / "tmpdir"), std::vector<std::string>{});
    EXPECT_NE(access("/nonexistent", F_OK), 0);
    // Other tests make and remove their folders in /tmp meanwhile: only names of ours count.
    for (const std::string& name : HostFolderEntries("/tmp")) {
        bool before = std::find(sharedBefore.begin(), sharedBefore.end(), name) != sharedBefore.end();
        EXPECT_FALSE(!before && IsOwnFileName(name)) << "/tmp/" << name;
    }
}

// Where a control character (C0, DEL, or a UTF-8 C1) stands in the text other than one
// of `allowed`, or npos.
size_t RawControl(const std::string& text, const std::string& allowed) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0xA0;
        if (((c < 0x20 || c == 0x7F) && allowed.find(text[i]) == std::string::npos) || c1) return i;
    }
    return std::string::npos;
}

// A name that sets the terminal's title, rings and breaks the line; another with a C1
// CSI that would clear the screen: on standard output, standard error and in the
// report they are escaped, in every command that names a file.
TEST(HostFiles, NamesWithControlsReachNoStreamRaw) {
    TempDir dir;
    const std::string good = "a\x1b]0;TITLE\a\nb.V13", goodShown = "a\\033]0;TITLE\\a\\nb";
    const std::string bad = std::string("j\x1b]0;T\a\nk\xC2\x9B") + "2J.BMP";
    const std::string badShown = "j\\033]0;T\\a\\nk\\302\\2332J.BMP";
    WriteHostFile(dir / good, testing_support::Mode13Image(4));
    WriteHostFile(dir / bad, std::string("not a picture"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> toldOnError;
    };
    const Case cases[] = {
        {"batch", {"--save", "png", "--report", dir / "run.tsv", dir / good, dir / bad}, {badShown + ": not saved: "}},
        {"view", {"--frontend", "headless", "--keys", "  ", dir / good, dir / bad}, {"not a BMP file"}},
        {"thumbnail of a type without its mark", {"--thumbnail", "64", dir / bad, dir / "t.png"}, {badShown}},
        {"thumbnail not written", {"--thumbnail", "64", dir / good, dir / (bad + "/t.png")}, {badShown + "/t.png"}},
        {"usage", {"--save", "png", "--out", dir / good, dir / good}, {goodShown}},
        {"unknown option", {"--x\x1b[2J"}, {"--x\\033[2J"}},
    };
    testing_support::RunResult batch;
    for (const Case& c : cases) {
        auto run = RunQel(c.args);
        if (&c == &cases[0]) batch = run;
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_EQ(RawControl(run.out, "\n"), std::string::npos) << c.name << ": " << run.out;
        EXPECT_EQ(RawControl(run.err, "\n"), std::string::npos) << c.name << ": " << run.err;
        for (const std::string& told : c.toldOnError) EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
    }
    // The saved name, on a line of its own, and one line a file in the report.
    EXPECT_EQ(batch.out, dir / goodShown + ".png\n");
    std::string report = ReadHostFile(dir / "run.tsv");
    EXPECT_EQ(RawControl(report, "\t\n"), std::string::npos) << report;
    EXPECT_EQ(report.rfind("saved\t" + dir / goodShown + ".V13\t" + dir / goodShown + ".png\t\n", 0), 0u) << report;
    EXPECT_NE(report.find("\nfailed\t" + dir / badShown + "\t\t"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2);
}

}  // namespace
