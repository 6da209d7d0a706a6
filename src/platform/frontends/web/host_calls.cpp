// SPDX-License-Identifier: MIT
// Calls the web build's libc declares but does not have.
#include <errno.h>
#include <unistd.h>

// No copy in the kernel: the callers then copy through a buffer.
extern "C" ssize_t copy_file_range(int, off_t*, int, off_t*, size_t, unsigned) {
    errno = ENOSYS;
    return -1;
}
