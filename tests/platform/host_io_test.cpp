// SPDX-License-Identifier: MIT
// Whole reads and writes through what the system calls do to them: a pipe that takes
// a little at a time, a descriptor that does not block, signals, the end of a file, a
// full disk; and descriptors that close themselves.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/host_io.h"

namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// More than a pipe holds, written without blocking while the reader is interrupted by
// a signal: every byte arrives once, in order.
TEST(HostIo, WholeWritesAndReadsThroughAFullPipeAndSignals) {
    struct sigaction interrupting {
    }, old{};
    interrupting.sa_handler = [](int) {};
    sigemptyset(&interrupting.sa_mask);
    interrupting.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &old), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pc::UniqueFd in(ends[0]), out(ends[1]);
    ASSERT_EQ(fcntl(out.get(), F_SETFL, O_NONBLOCK), 0);
    const std::string sent = Pattern(1 << 20);
    std::string received(sent.size() + 16, 'x');
    ssize_t got = -2;
    std::thread reader([&] { got = pc::readAll(in.get(), received.data(), received.size()); });
    pthread_kill(reader.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pthread_kill(reader.native_handle(), SIGUSR1);
    EXPECT_TRUE(pc::writeAll(out.get(), sent.data(), sent.size())) << errno;
    out.reset();  // the end of the pipe ends the read short of what it asked
    reader.join();
    sigaction(SIGUSR1, &old, nullptr);
    ASSERT_EQ(got, static_cast<ssize_t>(sent.size()));
    EXPECT_TRUE(received.compare(0, sent.size(), sent) == 0);
}

TEST(HostIo, ReadsAtAnOffsetStopAtTheEndAndLeaveThePosition) {
    char name[] = "/tmp/qel-host-io-XXXXXX";
    pc::UniqueFd fd(mkstemp(name));
    ASSERT_TRUE(fd);
    unlink(name);
    ASSERT_TRUE(pc::writeAllAt(fd.get(), "0123456789", 10, 0));
    EXPECT_EQ(lseek(fd.get(), 0, SEEK_CUR), 0) << "writeAllAt moved the position";
    char buffer[32] = {};
    EXPECT_EQ(pc::readAllAt(fd.get(), buffer, sizeof buffer, 4), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(pc::readAllAt(fd.get(), buffer, sizeof buffer, 20), 0);
    EXPECT_EQ(pc::readAll(fd.get(), buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_EQ(pc::readAll(-1, buffer, 3), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(HostIo, AFullDiskIsAFailureThatSaysSo) {
    pc::UniqueFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full) GTEST_SKIP() << "no /dev/full";
    errno = 0;
    EXPECT_FALSE(pc::writeAll(full.get(), "x", 1));
    EXPECT_EQ(errno, ENOSPC);
}

TEST(HostIo, ADescriptorClosesAtTheEndOfItsScopeUnlessGivenUp) {
    int raw = open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        pc::UniqueFd fd(raw);
        pc::UniqueFd moved(std::move(fd));
        EXPECT_FALSE(fd);
        EXPECT_EQ(moved.get(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    int kept = open("/dev/null", O_RDONLY | O_CLOEXEC);
    { EXPECT_EQ(pc::UniqueFd(kept).release(), kept); }
    EXPECT_TRUE(isOpen(kept));
    pc::UniqueFd owner(kept);
    pc::UniqueFd other(open("/dev/null", O_RDONLY | O_CLOEXEC));
    int replaced = other.get();
    other = std::move(owner);  // the descriptor it held is closed, not leaked
    EXPECT_FALSE(isOpen(replaced));
    EXPECT_EQ(other.close(), 0);
    EXPECT_FALSE(isOpen(kept));
    EXPECT_EQ(other.close(), 0) << "closing twice closes nothing";
}

}  // namespace
