// SPDX-License-Identifier: MIT
#include "platform/host_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pc {
namespace {

// at < 0: at the file's position.
bool writeLoop(int fd, const void* data, size_t size, int64_t at) {
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    // A size of 0 succeeds without any system call.
    while (done < size) {
        ssize_t n = at < 0 ? ::write(fd, bytes + done, size - done)
                           : ::pwrite(fd, bytes + done, size - done, at + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The wait is at most 100 ms and its result is not looked at: the loop simply tries
            // the write again, and a real error shows up there.
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        if (n < 0) return false;
        // Taking this as a failure keeps the loop from spinning for ever; errno is set because a
        // write returning 0 does not set it.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Unlike writeLoop it does not wait on a non-blocking descriptor: EAGAIN returns -1, and the count
// of bytes already read is lost.
ssize_t readLoop(int fd, void* data, size_t size, int64_t at) {
    auto* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = at < 0 ? ::read(fd, bytes + done, size - done)
                           : ::pread(fd, bytes + done, size - done, at + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file: the short count tells the caller.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

bool writeAll(int fd, const void* data, size_t size) { return writeLoop(fd, data, size, -1); }
bool writeAllAt(int fd, const void* data, size_t size, int64_t at) { return writeLoop(fd, data, size, at); }
ssize_t readAll(int fd, void* data, size_t size) { return readLoop(fd, data, size, -1); }
ssize_t readAllAt(int fd, void* data, size_t size, int64_t at) { return readLoop(fd, data, size, at); }

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int UniqueFd::close() {
    // Released first, so that the destructor cannot close the same number again after it has been
    // reused.
    int fd = release();
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

bool keepIfRegular(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int flags = fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared; the other status flags are written back as read.
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

UniqueFd openRegularFile(const char* path, bool& notAFile) {
    notAFile = false;
    // O_NOCTTY keeps a terminal's path from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started by exec.
    UniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd && !keepIfRegular(fd.get())) {
        notAFile = true;
        fd.reset();
    }
    return fd;
}

bool readableFile(const std::string& path) {
    bool notAFile = false;
    // The temporary UniqueFd closes the file again as soon as the test is made.
    return static_cast<bool>(openRegularFile(path.c_str(), notAFile));
}

}  // namespace pc
