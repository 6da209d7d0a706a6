// SPDX-License-Identifier: MIT
// The DOS file services: up to 15 open files, each a host descriptor with a small read
// cache and a write buffer, so that programs reading or writing a few bytes at a time
// cost no system call per byte. A file opened for writing is written under a temporary
// name beside it and takes its name only when closed whole: a failed or cut-off save
// leaves the old file as it was.
#include "platform/dos/dos_state.h"
#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/dos/ram_disk.h"
#include "platform/dos/staging.h"
#include "platform/frontend.h"
#include "platform/host_io.h"
#include "platform/platform.h"

namespace pc::dos {

namespace {

constexpr size_t kBlock = 16384;                 // read cache and write buffer
constexpr size_t kMaxLine = 32767;               // a longer line reads as several
constexpr size_t kMaxField = 255;                // a number field is never longer
constexpr int64_t kMaxPosition = INT64_MAX / 4;  // leaves room for any count

OpenFile* openFile(FileNumber number) {
    std::array<OpenFile, kMaxFiles>& files = dosState().files;
    if (number < 1 || number > kMaxFiles) return nullptr;
    OpenFile& f = files[static_cast<size_t>(number - 1)];
    return f.mode == Mode::Closed ? nullptr : &f;
}

// Looks up a file for an operation: raises 52 when it is not open and 54 when its mode
// does not allow the operation.
OpenFile* usable(FileNumber number, bool allowed(Mode)) {
    OpenFile* f = openFile(number);
    if (f == nullptr) {
        raiseError(DosError::BadFileNameOrNumber);
        return nullptr;
    }
    if (!allowed(f->mode)) {
        raiseError(DosError::BadFileMode);
        return nullptr;
    }
    return f;
}

bool anyMode(Mode) { return true; }
bool readable(Mode m) { return m != Mode::Output; }
bool writable(Mode m) { return m == Mode::Binary || m == Mode::Output; }
bool textInput(Mode m) { return m == Mode::Input; }

// A DOS code: 0 when all of it is written.
int writeAll(int fd, const uint8_t* data, size_t count, int64_t at) {
    return writeAllAt(fd, data, count, at) ? 0 : codeOfErrno(errno);
}

// The same into an open file, which on the RAM disk must fit in what is left of it.
int writeOut(const OpenFile& f, const uint8_t* data, size_t count, int64_t at) {
    if (f.inMemory) {
        if (int code = ramDiskRoom(f.fd, at + static_cast<int64_t>(count))) return code;
    }
    return writeAll(f.fd, data, count, at);
}

// A failure of one of the program's own files: its name is kept for the error box.
int noted(const OpenFile& f, int code) {
    if (code != 0) noteFailedOwnFile(f.ownFile, code);
    return code;
}

int flush(OpenFile& f) {
    if (f.pending.empty()) return 0;
    int code = noted(f, writeOut(f, f.pending.data(), f.pending.size(), f.pendingStart));
    f.pending.clear();
    if (code != 0) f.failed = true;
    return code;
}

bool inCache(const OpenFile& f, int64_t at) {
    return at >= f.cacheStart && at < f.cacheStart + static_cast<int64_t>(f.cache.size());
}

// Loads the cache from a position: false at the end of the file or on a failure (code).
bool fill(OpenFile& f, int64_t at, int& code) {
    f.cache.resize(kBlock);
    ssize_t n = readAllAt(f.fd, f.cache.data(), kBlock, at);
    if (n < 0) code = codeOfErrno(errno);
    f.cache.resize(n < 0 ? 0 : static_cast<size_t>(n));
    f.cacheStart = at;
    return n > 0;
}

// Reads up to count bytes at a position; the count read.
size_t readAt(OpenFile& f, int64_t at, uint8_t* data, size_t count, int& code) {
    size_t got = 0;
    while (got < count) {
        int64_t here = at + static_cast<int64_t>(got);
        if (inCache(f, here)) {
            size_t offset = static_cast<size_t>(here - f.cacheStart);
            size_t n = std::min(f.cache.size() - offset, count - got);
            std::memcpy(data + got, f.cache.data() + offset, n);
            got += n;
        } else if (count - got >= kBlock) {
            ssize_t n = readAllAt(f.fd, data + got, count - got, here);
            if (n < 0) code = codeOfErrno(errno);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        } else if (!fill(f, here, code)) {
            break;
        }
    }
    return got;
}

int64_t hostLength(const OpenFile& f) {
    struct stat st;
    int64_t length = fstat(f.fd, &st) == 0 ? st.st_size : 0;
    if (!f.pending.empty()) {
        length = std::max(length, f.pendingStart + static_cast<int64_t>(f.pending.size()));
    }
    return length;
}

// The byte at the position of a text file, or -1 at its end.
int peekByte(OpenFile& f, int& code) {
    if (!inCache(f, f.position) && !fill(f, f.position, code)) return -1;
    return f.cache[static_cast<size_t>(f.position - f.cacheStart)];
}

// DOS editors end a text file with Ctrl+Z; whatever follows it is not text.
constexpr uint8_t kEndOfText = 0x1A;

// A read failure here is left for the read that follows to report.
bool atEnd(OpenFile& f) {
    if (!inCache(f, f.position) && f.position >= hostLength(f)) return true;
    int code = 0;
    return peekByte(f, code) == kEndOfText;
}

// As peekByte, with the end of the text at a Ctrl+Z.
int peekText(OpenFile& f, int& code) {
    int c = peekByte(f, code);
    return c == kEndOfText ? -1 : c;
}

void writeFile(OpenFile& f, const uint8_t* data, size_t count) {
    if (count == 0) return;
    f.cache.clear();
    bool continues = !f.pending.empty() && f.pendingStart + static_cast<int64_t>(f.pending.size()) == f.position;
    int code = 0;
    if (continues && f.pending.size() + count <= kBlock) {
        f.pending.insert(f.pending.end(), data, data + count);
    } else if ((code = flush(f)) == 0) {
        if (count >= kBlock) {
            code = noted(f, writeOut(f, data, count, f.position));
            if (code != 0) f.failed = true;
        } else {
            f.pendingStart = f.position;
            f.pending.assign(data, data + count);
        }
    }
    if (code != 0) {
        raiseError(code);
        return;
    }
    f.position += static_cast<int64_t>(count);
}

FileNumber openAs(std::string_view name, Access access, Mode mode) {
    DosState& state = dosState();
    std::array<OpenFile, kMaxFiles>& files = state.files;
    auto slot = std::find_if(files.begin(), files.end(), [](const OpenFile& f) { return f.mode == Mode::Closed; });
    if (slot == files.end()) {
        raiseError(DosError::TooManyFiles);
        return 0;
    }
    // Another open file may hold back bytes of this one.
    int code = flushAllFiles();
    StagedFile staged;
    bool inMemory = false;
    int fd = code == 0 ? openHostFile(name, access, code, &staged, &inMemory) : -1;
    std::string own = ownFileName(name);
    if (fd < 0) {
        if (access != Access::Read && access != Access::ReadOrEmpty) noteFailedOwnFile(own, code);
        raiseError(code);
        return 0;
    }
    *slot = OpenFile{};
    slot->fd = fd;
    slot->staged = std::move(staged);
    slot->mode = mode;
    slot->inMemory = inMemory;
    slot->ownFile = std::move(own);
    if (access != Access::Replace && !name.ends_with(".$$$")) state.lastRead = upperCase(name);
    return static_cast<FileNumber>(slot - files.begin()) + 1;
}

// Closing a file being written gives it its name; `keep` false, or a failed write,
// drops it instead and leaves the old file.
int closeOne(OpenFile& f, bool keep = true) {
    int code = keep ? flush(f) : 0;
    if (f.staged.fd < 0) {
        ::close(f.fd);
    } else if (keep && code == 0 && !f.failed) {
        if (int err = commitStaged(f.staged)) code = codeOfErrno(err);
    } else {
        abandonStaged(f.staged);
    }
    f = OpenFile{};
    return code;
}

// The whole of an existing file into the new one, so that byte access finds it as it
// was; in the kernel where it can be.
int copyInto(int from, int to) {
    for (;;) {
        ssize_t n = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0) return 0;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return codeOfErrno(errno);
        break;
    }
    std::vector<uint8_t> buffer(1 << 16);
    int64_t at = ::lseek(to, 0, SEEK_CUR);
    if (at < 0) at = 0;
    for (;;) {
        ssize_t n = readAllAt(from, buffer.data(), buffer.size(), at);
        if (n < 0) return codeOfErrno(errno);
        if (n == 0) return 0;
        if (int code = writeAll(to, buffer.data(), static_cast<size_t>(n), at)) return code;
        at += n;
    }
}

// A new file under a temporary name beside the final one, which is never opened for
// writing; for byte access it starts as a copy of the file it replaces.
int openStaged(const std::string& host, bool exists, const struct stat& st, Access access, int& code,
               StagedFile& staged) {
    UniqueFd source;
    if (exists && access == Access::ReadWrite) {
        source.reset(::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (source && !keepIfRegular(source.get())) {
            code = DosError::PathFileAccessError;
            return -1;
        }
        if (!source) {
            code = codeOfErrno(errno);
            return -1;
        }
    }
    int err = createStaged(host, exists ? st.st_mode & 07777 : newFileMode(), staged);
    if (err != 0) {
        code = err == ENOENT ? DosError::PathNotFound : codeOfErrno(err);
        return -1;
    }
    if (source) {
        code = copyInto(source.get(), staged.fd);
        source.reset();
        if (code != 0) {
            abandonStaged(staged);
            return -1;
        }
    }
    return staged.fd;
}

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\r' || c == '\n'; }
bool isSeparator(int c) { return isBlank(c) || isLineEnd(c) || c == ','; }

bool parseNumberField(const std::string& field, double& value) {
    size_t i = 0, digits = 0;
    auto digitAt = [&](size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '9'; };
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    for (; digitAt(i); ++i) ++digits;
    if (i < field.size() && field[i] == '.') {
        for (++i; digitAt(i); ++i) ++digits;
    }
    if (digits == 0) return false;
    std::string text = field.substr(0, i);
    char e = i < field.size() ? field[i] : ' ';
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
        size_t k = i + 1;
        if (k < field.size() && (field[k] == '+' || field[k] == '-')) ++k;
        if (!digitAt(k)) return false;
        while (digitAt(k)) ++k;
        text += 'E';  // D marks a double-precision exponent: the same number
        text += field.substr(i + 1, k - i - 1);
        i = k;
    }
    if (i != field.size()) return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

}  // namespace

int openHostFile(std::string_view name, Access access, int& code, StagedFile* staged, bool* inMemory) {
    DosPath path;
    code = parsePath(name, false, path);
    if (code != 0) return -1;
    std::string host;
    std::string createdIn;  // the host folder, when the file is made now
    bool temporary = isTemporaryFile(path);
    bool reading = access == Access::Read || access == Access::ReadOrEmpty;
    if (temporary && onRamDisk()) {
        if (access == Access::ReadOrEmpty && !ramFileExists(path.leaf.name)) {
            return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        if (inMemory != nullptr) *inMemory = true;
        return openRamFile(path.leaf.name, !reading, access == Access::Replace, code);
    }
    if (temporary) {
        std::string folder = temporaryFolder(access == Access::ReadWrite || access == Access::Replace);
        if (folder.empty()) {
            code = DosError::PathNotFound;
            return -1;
        }
        host = joinHost(folder, path.leaf.name);
    } else if (!reading && isWrittenFile(path)) {
        // A result the batch names after its source's host name (writeUnderHostName).
        host = dosState().writtenHost;
    } else {
        HostPlace place;
        code = locate(path, place);
        if (code != 0) return -1;
        if (place.leafIsDirectory) {
            code = name.find_first_not_of(' ') == std::string_view::npos ? DosError::BadFileName
                                                                         : DosError::PathFileAccessError;
            return -1;
        }
        if (access == Access::Read && place.leafHost.empty()) {
            code = DosError::FileNotFound;
            return -1;
        }
        if (access == Access::ReadOrEmpty && place.leafHost.empty()) {
            // A file that is not there reads as the empty file byte access would have
            // made, and none is made.
            return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        host = joinHost(place.dir, place.leafHost.empty() ? path.leaf.name : place.leafHost);
        if (place.leafHost.empty()) {
            // A new file takes the name asked for, on the host too; a host file of that
            // name shows under another short name and is not the one asked for.
            struct stat st;
            if (lstat(host.c_str(), &st) == 0) {
                code = DosError::PathFileAccessError;
                return -1;
            }
            createdIn = place.dir;
        }
    }

    // The read-only attribute is the file's missing write bits, whoever we are. A link
    // is read through, but never written through: another user's link must not make a
    // save replace the file it points at.
    struct stat st;
    int found = temporary || !reading ? lstat(host.c_str(), &st) : stat(host.c_str(), &st);
    if (!reading && found == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) {
        code = DosError::PathFileAccessError;
        return -1;
    }
    if (!reading && !temporary && staged != nullptr) {
        int fd = openStaged(host, found == 0, st, access, code, *staged);
        if (fd >= 0 && !createdIn.empty()) nameCreatedFile(createdIn, path.leaf.name);
        return fd;
    }
    int flags = O_CLOEXEC | O_NONBLOCK | (temporary ? O_NOFOLLOW : 0);
    switch (access) {
        case Access::Read:
        case Access::ReadOrEmpty: flags |= O_RDONLY; break;
        case Access::ReadWrite: flags |= O_RDWR | O_CREAT; break;
        case Access::Replace: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    }
    if (!createdIn.empty()) flags |= O_EXCL;
    UniqueFd fd(::open(host.c_str(), flags, 0666));
    if (!fd && errno == ENOENT && access == Access::ReadOrEmpty) {
        return ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // the temporary files too
    }
    if (fd && !createdIn.empty()) nameCreatedFile(createdIn, path.leaf.name);
    if (!fd) {
        int err = errno;
        code = err == ENOENT && !reading ? DosError::PathNotFound : codeOfErrno(err);
        return -1;
    }
    // Opened without blocking, so that a FIFO planted under a picture's name is
    // refused here rather than waited on.
    if (!keepIfRegular(fd.get())) {
        code = DosError::PathFileAccessError;
        return -1;
    }
    return fd.release();
}

int flushAllFiles() {
    std::array<OpenFile, kMaxFiles>& files = dosState().files;
    int first = 0;
    for (OpenFile& f : files) {
        int code = f.mode == Mode::Closed ? 0 : flush(f);
        if (first == 0) first = code;
    }
    return first;
}

}  // namespace pc::dos

namespace pc {

void abandonAllFiles() {
    for (dos::OpenFile& f : dos::dosState().files) {
        if (f.mode != dos::Mode::Closed) dos::closeOne(f, false);
    }
}

using namespace dos;

FileNumber openBinary(std::string_view name) { return openAs(name, Access::ReadWrite, Mode::Binary); }
FileNumber openRead(std::string_view name) { return openAs(name, Access::ReadOrEmpty, Mode::Read); }
FileNumber openInput(std::string_view name) { return openAs(name, Access::Read, Mode::Input); }
FileNumber openOutput(std::string_view name) { return openAs(name, Access::Replace, Mode::Output); }

void closeFile(FileNumber file) {
    OpenFile* f = usable(file, anyMode);
    if (f == nullptr) return;
    if (int code = closeOne(*f)) raiseError(code);
}

void closeAllFiles() {
    std::array<OpenFile, kMaxFiles>& files = dosState().files;
    int first = 0;
    for (OpenFile& f : files) {
        int code = f.mode == Mode::Closed ? 0 : closeOne(f);
        if (first == 0) first = code;
    }
    if (first != 0) raiseError(first);
}

int32_t readBytes(FileNumber file, uint8_t* buffer, int32_t count) {
    noteFileRead();
    OpenFile* f = usable(file, readable);
    if (f == nullptr) return 0;
    if (count < 0) {
        raiseError(DosError::IllegalFunctionCall);
        return 0;
    }
    if (count == 0) return 0;
    int code = flush(*f);
    size_t wanted = static_cast<size_t>(count);
    size_t got = code == 0 ? readAt(*f, f->position, buffer, wanted, code) : 0;
    if (code != 0) {
        raiseError(code);
        return 0;
    }
    std::memset(buffer + got, 0, wanted - got);
    f->position += static_cast<int64_t>(got);
    f->shortRead = got < wanted;
    return static_cast<int32_t>(got);
}

void writeBytes(FileNumber file, const uint8_t* buffer, int32_t count) {
    OpenFile* f = usable(file, writable);
    if (f == nullptr) return;
    if (count < 0) {
        raiseError(DosError::IllegalFunctionCall);
        return;
    }
    writeFile(*f, buffer, static_cast<size_t>(count));
}

void seekFile(FileNumber file, int64_t position) {
    OpenFile* f = usable(file, anyMode);
    if (f == nullptr) return;
    if (position < 0 || position > kMaxPosition) {
        raiseError(DosError::IllegalFunctionCall);
        return;
    }
    f->position = position;
    f->shortRead = false;
}

void truncateFile(FileNumber file) {
    OpenFile* f = usable(file, writable);
    if (f == nullptr) return;
    int code = flush(*f);
    f->cache.clear();
    if (code == 0 && f->inMemory) code = ramDiskRoom(f->fd, f->position);
    if (code == 0 && ::ftruncate(f->fd, f->position) != 0) code = codeOfErrno(errno);
    noted(*f, code);
    if (code != 0) f->failed = true;  // what it holds is not the file written: never kept
    if (code != 0) raiseError(code);
}

int64_t filePosition(FileNumber file) {
    OpenFile* f = usable(file, anyMode);
    return f == nullptr ? 0 : f->position;
}

int64_t fileLength(FileNumber file) {
    OpenFile* f = usable(file, anyMode);
    return f == nullptr ? 0 : hostLength(*f);
}

bool endOfFile(FileNumber file) {
    OpenFile* f = usable(file, anyMode);
    if (f == nullptr) return false;
    return f->mode == Mode::Input ? atEnd(*f) : f->shortRead;
}

std::string readTextLine(FileNumber file) {
    noteFileRead();
    OpenFile* f = usable(file, textInput);
    if (f == nullptr) return {};
    if (atEnd(*f)) {
        raiseError(DosError::InputPastEndOfFile);
        return {};
    }
    std::string line;
    int code = 0;
    bool ended = false;
    while (!ended && line.size() < kMaxLine) {
        if (!inCache(*f, f->position) && !fill(*f, f->position, code)) break;
        const uint8_t* start = f->cache.data() + (f->position - f->cacheStart);
        size_t available = f->cache.size() - static_cast<size_t>(f->position - f->cacheStart);
        auto* mark = static_cast<const uint8_t*>(std::memchr(start, kEndOfText, available));
        if (mark != nullptr) available = static_cast<size_t>(mark - start);
        auto* lf = static_cast<const uint8_t*>(std::memchr(start, '\n', available));
        size_t upTo = lf != nullptr ? static_cast<size_t>(lf - start) : available;
        size_t take = std::min(upTo, kMaxLine - line.size());
        line.append(reinterpret_cast<const char*>(start), take);
        f->position += static_cast<int64_t>(take);
        if (lf != nullptr && take == upTo) {
            f->position += 1;
            ended = true;
        } else if (mark != nullptr && take == upTo) {
            break;  // the text ends here
        }
    }
    if (code != 0) {
        raiseError(code);
        return {};
    }
    if (!line.empty() && line.back() == '\r' && (ended || atEnd(*f))) line.pop_back();
    return line;
}

double readNumber(FileNumber file) {
    noteFileRead();
    OpenFile* f = usable(file, textInput);
    if (f == nullptr) return 0;
    int code = 0;
    int c = peekText(*f, code);
    while (isBlank(c) || isLineEnd(c)) {
        ++f->position;
        c = peekText(*f, code);
    }
    if (c < 0) {
        raiseError(code != 0 ? code : DosError::InputPastEndOfFile);
        return 0;
    }
    std::string field;
    while (c >= 0 && !isSeparator(c)) {
        if (field.size() < kMaxField) field += static_cast<char>(c);
        ++f->position;
        c = peekText(*f, code);
    }
    // One separator ends the field: blanks, then a comma or a line end.
    while (isBlank(c)) {
        ++f->position;
        c = peekText(*f, code);
    }
    if (c == ',' || c == '\n') {
        ++f->position;
    } else if (c == '\r') {
        ++f->position;
        if (peekText(*f, code) == '\n') ++f->position;
    }
    if (code != 0) {
        raiseError(code);
        return 0;
    }
    double value = 0;
    if (!parseNumberField(field, value)) return 0;
    if (!std::isfinite(value)) {
        raiseError(DosError::Overflow);
        return 0;
    }
    return value;
}

void writeText(FileNumber file, std::string_view text) {
    OpenFile* f = usable(file, writable);
    if (f != nullptr) writeFile(*f, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool fileExists(std::string_view name) {
    DosPath path;
    if (parsePath(name, false, path) != 0) return false;
    struct stat st;
    if (isTemporaryFile(path) && onRamDisk()) return ramFileExists(path.leaf.name);
    if (isTemporaryFile(path)) {
        std::string folder = temporaryFolder();
        return !folder.empty() && lstat(joinHost(folder, path.leaf.name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    HostPlace place;
    if (locate(path, place) != 0 || place.leafIsDirectory || place.leafHost.empty()) return false;
    // A link names a file when it leads to one; a dangling one is still a name taken.
    std::string host = joinHost(place.dir, place.leafHost);
    return lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string fileHead(std::string_view name, size_t count) {
    DosPath path;
    if (parsePath(name, false, path) != 0 || isTemporaryFile(path)) return {};
    HostPlace place;
    if (locate(path, place) != 0 || place.leafIsDirectory || place.leafHost.empty()) return {};
    bool notAFile = false;
    UniqueFd fd = openRegularFile(joinHost(place.dir, place.leafHost).c_str(), notAFile);
    if (!fd) return {};
    std::string head(count, '\0');
    ssize_t got = readAll(fd.get(), head.data(), count);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return head;
}

bool deleteFile(std::string_view name) {
    DosPath path;
    int code = parsePath(name, false, path);
    std::string host;
    if (code == 0 && isTemporaryFile(path) && onRamDisk()) {
        code = deleteRamFile(path.leaf.name);
        if (code != 0) raiseError(code);
        return code == 0;
    }
    if (code == 0 && isTemporaryFile(path)) {
        std::string folder = temporaryFolder();
        if (folder.empty()) code = DosError::PathNotFound;
        host = joinHost(folder, path.leaf.name);
    } else if (code == 0) {
        HostPlace place;
        code = locate(path, place);
        if (code == 0 && place.leafIsDirectory) {
            code = name.find_first_not_of(' ') == std::string_view::npos ? DosError::BadFileName
                                                                         : DosError::PathFileAccessError;
        }
        if (code == 0 && place.leafHost.empty()) code = DosError::FileNotFound;
        if (code == 0) {
            host = joinHost(place.dir, place.leafHost);
            // A link is deleted as the link it is, whatever its target's attribute.
            struct stat st;
            if (lstat(host.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0) {
                code = DosError::PathFileAccessError;
            }
        }
    }
    if (code == 0 && unlink(host.c_str()) != 0) code = codeOfErrno(errno);
    if (code != 0) {
        raiseError(code);
        return false;
    }
    return true;
}

}  // namespace pc
