// SPDX-License-Identifier: MIT
#include "platform/dos/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/host_io.h"

namespace pc {
namespace {

// A slot is claimed (Filling) before its path is copied in, so that a handler never
// reads a half-written path.
enum SlotState : int { Free, Filling, File, Folder };

constexpr size_t kSlots = 64;  // 15 DOS files and a few of the host's at once
constexpr size_t kLongestPath = 4096;

struct Slot {
    std::atomic<int> state{Free};
    char path[kLongestPath]{};
};

std::array<Slot, kSlots> slots;
std::atomic<unsigned> nextNumber{0};

// The files of a folder of ours, then the folder: raw calls only, for the handlers.
void removeFolder(const char* path) {
    UniqueFd dir(::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir) {
        alignas(8) char buffer[4096];
        for (int pass = 0; pass < 8; ++pass) {
            bool removed = false;
            ::lseek(dir.get(), 0, SEEK_SET);
            for (;;) {
                long n = ::syscall(SYS_getdents64, dir.get(), buffer, sizeof buffer);
                if (n <= 0) break;
                for (long at = 0; at < n;) {
                    // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name
                    unsigned short length;
                    std::memcpy(&length, buffer + at + 16, sizeof length);
                    const char* name = buffer + at + 19;
                    bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
                    if (!dots && ::unlinkat(dir.get(), name, 0) == 0) removed = true;
                    at += length;
                }
            }
            if (!removed) break;
        }
    }
    ::rmdir(path);
}

// The thread that keeps the list: the one that installed the handlers. A library's own
// threads (the colour reduction's pool) take the program's signal mask only when made,
// so a signal may land on one of them while this thread holds it back around making a
// listed file; it is passed on, to run here once this thread lets it in.
std::atomic<pid_t> listThread{0};

void onEndSignal(int signal) {
    if (passedToListThread(signal)) return;
    endBySignal(signal);
}

}  // namespace

int keepForRemoval(const std::string& path, bool folder) {
    if (path.size() >= kLongestPath) return -1;
    for (size_t i = 0; i < kSlots; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(folder ? Folder : File);
        return static_cast<int>(i);
    }
    return -1;
}

void forgetRemoval(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < kSlots) slots[static_cast<size_t>(slot)].state.store(Free);
}

void removeListed() {
    int savedErrno = errno;
    for (Slot& slot : slots) {
        int state = slot.state.exchange(Free);
        if (state == File) ::unlink(slot.path);
        if (state == Folder) removeFolder(slot.path);
    }
    errno = savedErrno;
}

void forgetListed() {
    for (Slot& slot : slots) slot.state.store(Free);
}

bool passedToListThread(int signal) {
    pid_t owner = listThread.load();
    if (owner == 0 || ::gettid() == owner) return false;
    int savedErrno = errno;
    ::tgkill(::getpid(), owner, signal);
    errno = savedErrno;
    return true;
}

void endBySignal(int signal) {
    removeListed();
    _exit(128 + signal);
}

void installEndSignals() {
    listThread.store(::gettid());
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    // A file-size limit then fails the write (as a full disk does) instead of killing
    // the process with the file half-written.
    signal(SIGXFSZ, SIG_IGN);
}

int createStaged(const std::string& target, mode_t mode, StagedFile& file) {
    file = StagedFile{};
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // The process's number keeps a name of ours apart from another run's, and lets
    // whoever started us find what we left when we could not remove it ourselves.
    std::string stem = dir + ".qel-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + std::to_string(nextNumber.fetch_add(1)) + ".part";
        // A signal between making the file and listing it would leave it behind.
        sigset_t ending, old;
        sigemptyset(&ending);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
        sigprocmask(SIG_BLOCK, &ending, &old);
        UniqueFd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0666));
        int err = errno;
        if (fd) file.slot = keepForRemoval(name);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        if (!fd && err == EEXIST) continue;
        if (!fd) return err;
        // open applies the umask: a file written over keeps its own mode.
        if ((mode & newFileMode()) != mode) {
            if (::fchmod(fd.get(), mode) != 0) {
                int chmodErr = errno;
                fd.reset();
                ::unlink(name.c_str());
                forgetRemoval(file.slot);
                file = StagedFile{};
                return chmodErr;
            }
        }
        file.fd = fd.release();
        file.target = target;
        file.temporary = std::move(name);
        return 0;
    }
    return EEXIST;
}

namespace {

// The bytes on the disk and the descriptor closed: 0, or the first errno.
int syncAndClose(StagedFile& file) {
    int err = ::fdatasync(file.fd) != 0 ? errno : 0;
    if (::close(file.fd) != 0 && err == 0) err = errno;
    file.fd = -1;
    return err;
}

// The last step of a commit, once the file is closed: the target's name when all went
// well (err 0), else the temporary file removed. The outcome.
int renameOverTarget(StagedFile& file, int err) {
    file.fd = -1;
    if (err == 0 && std::rename(file.temporary.c_str(), file.target.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(file.temporary.c_str());
    forgetRemoval(file.slot);
    file = StagedFile{};
    return err;
}

}  // namespace

namespace {

bool deferring = false;
std::vector<StagedFile> deferred;

// A complete file put off: its writeback starts now, so that the one wait of
// commitDeferred finds most of it done.
void defer(StagedFile& file) {
#ifndef __EMSCRIPTEN__  // the page's files are in memory
    ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    deferred.push_back(std::move(file));
    file = StagedFile{};
}

}  // namespace

int commitStaged(StagedFile& file) {
    if (file.fd < 0) return EBADF;
    if (deferring) {
        defer(file);
        return 0;
    }
    return renameOverTarget(file, syncAndClose(file));
}

int commitStagedUnder(StagedFile& file, const std::vector<std::string>& names, std::string& chosen) {
    chosen.clear();
    if (file.fd < 0) return EBADF;
    int err = syncAndClose(file);
    for (size_t i = 0; err == 0 && i < names.size(); ++i) {
        // Taking a name that exists fails instead of replacing it: no look first, which
        // another process could beat.
        int r = ::renameat2(AT_FDCWD, file.temporary.c_str(), AT_FDCWD, names[i].c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            r = ::link(file.temporary.c_str(), names[i].c_str());
            if (r == 0) ::unlink(file.temporary.c_str());
        }
        if (r == 0) {
            chosen = names[i];
            break;
        }
        if (errno != EEXIST) err = errno;
        if (i + 1 == names.size() && err == 0) err = EEXIST;
    }
    if (chosen.empty()) ::unlink(file.temporary.c_str());
    forgetRemoval(file.slot);
    file = StagedFile{};
    return chosen.empty() ? (err != 0 ? err : EEXIST) : 0;
}

void abandonStaged(StagedFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    forgetRemoval(file.slot);
    file = StagedFile{};
}

int commitStagedStream(StagedFile& file, FILE* stream) {
    int err = 0;
    // A write that failed earlier leaves only the stream's error mark, not its errno.
    if (std::fflush(stream) != 0) {
        err = errno;
    } else if (std::ferror(stream) != 0) {
        err = EIO;
    }
    if (err == 0 && deferring) {
        // The stream goes; a descriptor of the file stays for the commit.
        file.fd = ::fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0);
        if (file.fd < 0) err = errno;
        if (std::fclose(stream) != 0 && err == 0) err = errno;
        if (err == 0) {
            defer(file);
            return 0;
        }
        if (file.fd >= 0) ::close(file.fd);
        return renameOverTarget(file, err);
    }
    if (err == 0 && ::fdatasync(fileno(stream)) != 0) err = errno;
    if (std::fclose(stream) != 0 && err == 0) err = errno;
    return renameOverTarget(file, err);
}

void abandonStagedStream(StagedFile& file, FILE* stream) {
    std::fclose(stream);
    file.fd = -1;
    abandonStaged(file);
}

int replaceable(const std::string& target, mode_t& mode) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        mode = newFileMode();
        return 0;
    }
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return EACCES;
    mode = st.st_mode & 07777;
    return 0;
}

int writeStaged(StagedFile& file, const void* data, size_t count) {
    if (writeAll(file.fd, data, count)) return 0;
    int err = errno;
    abandonStaged(file);
    return err;
}

int writeWholeFile(const std::string& target, std::string_view bytes) {
    mode_t mode = 0;
    if (int err = replaceable(target, mode)) return err;
    StagedFile file;
    if (int err = createStaged(target, mode, file)) return err;
    if (int err = writeStaged(file, bytes.data(), bytes.size())) return err;
    return commitStaged(file);
}

void deferCommits(bool on) { deferring = on; }

size_t deferredCount() { return deferred.size(); }

namespace {

int syncFileSystem(int fd) {
#ifdef __EMSCRIPTEN__  // the page's files are in memory
    (void)fd;
    errno = ENOSYS;
    return -1;
#else
    return ::syncfs(fd);
#endif
}

// The folder of a temporary file, as open takes it.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

const CommitCalls kHostCommitCalls{syncFileSystem, ::fdatasync, std::rename, ::fsync};
CommitCalls commitCalls = kHostCommitCalls;

std::vector<DeferredOutcome> commitDeferred() {
    const size_t count = deferred.size();
    std::vector<int> errs(count, 0);
    // On the disk: one flush of each file system covers all its files, however many.
    // Where it fails (an error of any file on it, or no such call) each file is
    // flushed on its own, which tells whose bytes are not there.
    std::vector<dev_t> devices(count);
    std::vector<bool> flushed(count, false);
    for (size_t i = 0; i < count; ++i) {
        struct stat st {};
        if (::fstat(deferred[i].fd, &st) != 0) {
            errs[i] = errno;
            flushed[i] = true;
        }
        devices[i] = st.st_dev;
    }
    for (size_t i = 0; i < count; ++i) {
        if (flushed[i]) continue;
        bool whole = commitCalls.syncFileSystem(deferred[i].fd) == 0;
        for (size_t j = i; j < count; ++j) {
            if (flushed[j] || devices[j] != devices[i]) continue;
            flushed[j] = true;
            if (!whole && commitCalls.syncData(deferred[j].fd) != 0) errs[j] = errno;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (::close(deferred[i].fd) != 0 && errs[i] == 0) errs[i] = errno;
        deferred[i].fd = -1;
    }
    // The names, in the order the files were committed; a file not on the disk gets none.
    std::vector<std::string> folders;
    std::vector<size_t> folderOfFile(count, SIZE_MAX);
    for (size_t i = 0; i < count; ++i) {
        StagedFile& file = deferred[i];
        if (errs[i] == 0 && commitCalls.rename(file.temporary.c_str(), file.target.c_str()) != 0) errs[i] = errno;
        if (errs[i] != 0) {
            ::unlink(file.temporary.c_str());
        } else {
            std::string folder = folderOf(file.temporary);
            auto known = std::find(folders.begin(), folders.end(), folder);
            folderOfFile[i] = static_cast<size_t>(known - folders.begin());
            if (known == folders.end()) folders.push_back(std::move(folder));
        }
        forgetRemoval(file.slot);
    }
    // The new names on the disk: a folder that cannot be flushed fails the files named
    // in it, which are there whole but may lose their names to a power cut.
    for (size_t f = 0; f < folders.size(); ++f) {
        UniqueFd folder(::open(folders[f].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        int err = !folder ? errno : commitCalls.syncFolder(folder.get()) != 0 ? errno : 0;
        if (err == 0) continue;
        for (size_t i = 0; i < count; ++i) {
            if (folderOfFile[i] == f) errs[i] = err;
        }
    }
    std::vector<DeferredOutcome> outcomes;
    outcomes.reserve(count);
    for (size_t i = 0; i < count; ++i) outcomes.push_back({std::move(deferred[i].target), errs[i]});
    deferred.clear();
    return outcomes;
}

int statWritten(const std::string& target, struct stat& st) {
    for (auto file = deferred.rbegin(); file != deferred.rend(); ++file) {
        if (file->target == target) return ::fstat(file->fd, &st);
    }
    return ::stat(target.c_str(), &st);
}

pid_t stagedNameOwner(std::string_view name) {
    constexpr std::string_view kStart = ".qel-", kEnd = ".part";
    if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return 0;
    std::string_view middle = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
    size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size() || dash > 9) return 0;
    for (size_t i = 0; i < middle.size(); ++i) {
        if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
    }
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) pid = pid * 10 + (middle[i] - '0');
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

namespace {

// Whether a process of that number has ended: none has it, or only its exit status is
// left for a parent that has not taken it yet (a killed run's workers, until the
// system's first process reaps them; it may be slow).
bool processGone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;  // EPERM: another user's, alive
    UniqueFd fd(::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    char buffer[512];
    ssize_t n = fd ? ::read(fd.get(), buffer, sizeof buffer) : -1;
    if (n <= 0) return false;
    // "pid (name) S ...": the name may hold anything, the state follows its last ")".
    std::string_view text(buffer, static_cast<size_t>(n));
    size_t close = text.rfind(')');
    return close != std::string_view::npos && close + 2 < text.size() &&
           (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

}  // namespace

size_t removeLeftStaged(const std::string& dir) {
    UniqueFd folder(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return 0;
    DIR* listing = ::fdopendir(::dup(folder.get()));
    if (listing == nullptr) return 0;
    std::vector<std::string> left;
    while (dirent* entry = ::readdir(listing)) {
        pid_t owner = stagedNameOwner(entry->d_name);
        if (owner == 0 || owner == ::getpid() || !processGone(owner)) continue;
        left.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    size_t removed = 0;
    const uid_t user = ::getuid();
    for (const std::string& name : left) {
        struct stat st;
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != user) continue;
        if (::unlinkat(folder.get(), name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

mode_t newFileMode() {
    // Read once: umask can only be read by setting it.
    static const mode_t mode = [] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

}  // namespace pc
