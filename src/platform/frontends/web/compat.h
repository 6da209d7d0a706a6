// SPDX-License-Identifier: MIT
// What the web build's C++ library and libc lack of the host's (C++20's bit_cast, a few
// Linux calls of the DOS layer), given in the terms the browser's single thread allows.
// Included before every source of the web build only.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#ifdef __cplusplus
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

// The directory reads the DOS layer makes through the raw system call.
#define syscall(number, fd, buffer, size) getdents((fd), reinterpret_cast<struct dirent*>(buffer), (size))

// One thread: no other thread to pass a signal on to.
inline int tgkill(int, int, int) {
    errno = ESRCH;
    return -1;
}

// A rename that never replaces: with one thread, nothing can come between the look
// and the rename.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif
inline int renameat2(int, const char* from, int, const char* to, unsigned) {
    struct stat there;
    if (lstat(to, &there) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}
#endif
