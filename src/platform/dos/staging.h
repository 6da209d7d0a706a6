// SPDX-License-Identifier: MIT
// Files written whole or not at all: each is made under a temporary name in its target's
// folder and renamed over the target once complete and on the disk. Every temporary
// name (and every work folder of the process) is kept in one process-wide list, so that
// a signal that ends the run can remove them all without leaving a cut file behind.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// ---- the list of what an ending run removes ------------------------------------------

// Puts a host path on the list: a file to unlink, or a folder whose files are unlinked
// before it is removed. The slot, or -1 when the list is full (the path is then simply
// not removed by a signal).
int keepForRemoval(const std::string& path, bool folder = false);
// Takes a slot off the list (-1 is ignored).
void forgetRemoval(int slot);
// Removes everything on the list. Async-signal-safe; the list is left empty.
void removeListed();
// Empties the list without removing anything: for a forked process, whose parent's
// files are not its own.
void forgetListed();

// Handlers for SIGINT, SIGTERM and SIGHUP that remove everything listed and end the
// process with 128 + the signal. SIGXFSZ is ignored: a write past a file-size limit
// fails like a full disk.
void installEndSignals();
// What those handlers do, for a front-end that has handlers of its own.
[[noreturn]] void endBySignal(int signal);
// True when the signal came to a thread other than the one that installed the handlers
// and has been sent on to that one: the handler then just returns.
bool passedToListThread(int signal);

// ---- writing a file through a temporary name ------------------------------------------

struct StagedFile {
    int fd = -1;
    std::string target;     // the final host path
    std::string temporary;  // the host path written now
    int slot = -1;
};

// Makes an empty temporary file beside `target` (O_CREAT | O_EXCL | O_NOFOLLOW, with
// `mode` as the final file should have it) and lists it. 0, or the errno.
int createStaged(const std::string& target, mode_t mode, StagedFile& file);
// Puts the written bytes on the disk, closes and renames over the target. On a failure
// the temporary file is removed and the target is as it was. 0, or the errno.
int commitStaged(StagedFile& file);
// The same, under the first of `names` (paths in the temporary file's folder) that no
// file has yet, never replacing one; `chosen` is that name. EEXIST when all are taken.
int commitStagedUnder(StagedFile& file, const std::vector<std::string>& names, std::string& chosen);
// Closes and removes the temporary file; the target stays as it was.
void abandonStaged(StagedFile& file);

// The same for a file written through a stream opened on file.fd: the stream is
// flushed (its errors count) and closed.
int commitStagedStream(StagedFile& file, FILE* stream);
void abandonStagedStream(StagedFile& file, FILE* stream);

// Whether a staged write may replace what is at `target`: 0, with the mode the new file
// is to have (the old file's, or a new file's); ELOOP for a link, which is someone's
// name for another file; EISDIR for a folder; EACCES for anything else but a plain
// file with a write bit.
int replaceable(const std::string& target, mode_t& mode);
// All of `count` bytes into a staged file; on a failure the file is abandoned. 0, or
// the errno.
int writeStaged(StagedFile& file, const void* data, size_t count);
// A whole file of `bytes` at `target`, written as above, when the target is
// replaceable; else it is left as it is. 0, or the errno.
int writeWholeFile(const std::string& target, std::string_view bytes);

// Removes from the folder the temporary files of createStaged that a process of this
// user left when it was killed before it could remove them (SIGKILL, a crash, a lost
// machine): only names of that form (.qel-PID-N.part), only plain files this user owns,
// and only when no process of that number is alive (none has it, or it is a zombie);
// another user's, or a live process's, stay. The number removed.
size_t removeLeftStaged(const std::string& dir);

// The process number in a name of createStaged's temporary files, or 0 for another name.
pid_t stagedNameOwner(std::string_view name);

// The mode a new file of ours gets: 0666 less the umask.
mode_t newFileMode();

// ---- commits put off, for a run that writes many files -------------------------------
// Waiting for the disk is most of the cost of writing a small file, and one wait can
// cover many files. While put off, commitStaged and commitStagedStream send the file's
// bytes on their way to the disk and return 0 at once; the file keeps its temporary
// name (still listed for removal) until commitDeferred puts them all on the disk and
// renames each over its target. Nothing reads a deferred target before that.

void deferCommits(bool on);
size_t deferredCount();

struct DeferredOutcome {
    std::string target;
    // 0, or the errno of the failed commit: the target is then as it was, unless the
    // failure was the flush of its folder (the file is there whole, its name may not
    // outlast a power cut).
    int err = 0;
};
// Every deferred file on the disk with one flush of each file system they are on (each
// file flushed on its own where that fails), then each renamed over its target in the
// order they were committed, then each folder that got a new name flushed, so that the
// names are on the disk too; the list is left empty.
std::vector<DeferredOutcome> commitDeferred();

// The host calls commitDeferred makes, each 0 or -1 with errno: a test puts its own in
// to fail one.
struct CommitCalls {
    int (*syncFileSystem)(int fd);
    int (*syncData)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*syncFolder)(int fd);
};
extern CommitCalls commitCalls;
extern const CommitCalls kHostCommitCalls;

// The file at `target` as this process wrote it: the temporary file of a commit put
// off, else the target itself. 0, or -1 with errno, as stat.
int statWritten(const std::string& target, struct stat& st);

}  // namespace pc
