// SPDX-License-Identifier: MIT
// The host's file descriptors: whole reads and writes through interrupted and partial
// system calls, and a descriptor that closes itself.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Writes the whole of data; a descriptor that does not block is waited on until it
// takes more. False on a failure, with errno (ENOSPC for a write that took nothing).
// Safe in a signal handler.
bool writeAll(int fd, const void* data, size_t size);
// The same at an offset of the file, its position left as it was.
bool writeAllAt(int fd, const void* data, size_t size, int64_t at);

// Reads until size bytes or the end of the file: the count (less than size only at the
// end), or -1 with errno.
ssize_t readAll(int fd, void* data, size_t size);
// The same from an offset of the file, its position left as it was.
ssize_t readAllAt(int fd, void* data, size_t size, int64_t at);

// A descriptor owned by a scope: closed when it ends, unless released.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up, to whoever keeps it past the scope.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);
    // Closes it now, for a caller that reports a failed close (the last word on whether
    // written bytes reached the file): 0, or the errno. The descriptor is gone either way.
    int close();

private:
    int fd_ = -1;
};

// Whether a descriptor opened with O_NONBLOCK is a regular file; if so it is made to
// block again, as a file's reads do. Anything else (a FIFO, a device, a folder) is left
// for the caller to close unread.
bool keepIfRegular(int fd);

// A user's file opened to read without ever waiting on it: the open does not block (a
// FIFO with no writer would hold it for ever) and only a regular file is kept. Closed
// (false) on a failure, with errno, or `notAFile` set for anything but a regular file.
UniqueFd openRegularFile(const char* path, bool& notAFile);
// Whether a user's file opens so now (an option's file, checked before a run needs it).
bool readableFile(const std::string& path);

}  // namespace pc
