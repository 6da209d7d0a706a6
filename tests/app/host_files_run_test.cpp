// SPDX-License-Identifier: MIT
// What a run does to the host's files: it never waits on a file that is no file (a FIFO
// a file manager's thumbnailer or a user meets in a folder).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/qel_run.h"

namespace {

using testing_support::HostFolderEntries;
using testing_support::RunQel;
using testing_support::TempDir;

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

}  // namespace
