/* SPDX-License-Identifier: MIT */
/* Preloaded into another tool's processes (LD_PRELOAD), so that they write their files at
 * qel's guarantee: every regular file open for writing is flushed to the disk before it is
 * closed (close, fclose), and those still open at the exit (a filter's standard output
 * redirected to a file) when the process ends. The bench then times the tools as they run
 * and as they would run flushing their output, in their own process as qel does.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

static int writtenFile(int fd) {
    int flags = fcntl(fd, F_GETFL);
    struct stat st;
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int close(int fd) {
    static int (*next)(int);
    if (!next) next = (int (*)(int))dlsym(RTLD_NEXT, "close");
    if (writtenFile(fd)) fdatasync(fd);
    return next(fd);
}

/* The C library's fclose closes its descriptor without calling close. */
int fclose(FILE *stream) {
    static int (*next)(FILE *);
    if (!next) next = (int (*)(FILE *))dlsym(RTLD_NEXT, "fclose");
    if (stream != NULL && fflush(stream) == 0 && writtenFile(fileno(stream))) fdatasync(fileno(stream));
    return next(stream);
}

/* Run before the C library's own flush at the exit, hence the streams' flush first; a
 * tool keeps few files open, among the first descriptors. */
__attribute__((destructor)) static void flushAtExit(void) {
    fflush(NULL);
    for (int fd = 0; fd < 16; ++fd) {
        if (writtenFile(fd)) fdatasync(fd);
    }
}
