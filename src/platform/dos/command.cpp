// SPDX-License-Identifier: MIT
// The built-in command interpreter (it knows DIR and nothing else, and never starts a
// host shell) and the command tail.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/ram_disk.h"
#include "platform/dos/staging.h"
#include "platform/host_io.h"
#include "platform/platform.h"

namespace pc::dos {

namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string firstWord(std::string_view text) { return std::string(text.substr(0, text.find_first_of(" \t"))); }

std::string withCommas(unsigned long long n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// One line of the listing.
struct Row {
    std::string base;
    std::string ext;
    bool directory = false;
    unsigned long long size = 0;
    time_t modified = 0;
};

// "12-22-26  9:40a": the date and the time of day as DIR shows them, in local time.
std::string stamp(time_t t) {
    tm local{};
    localtime_r(&t, &local);
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %2d:%02d%c", local.tm_mon + 1, local.tm_mday, local.tm_year % 100,
                  hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
    return text;
}

// Name in columns 1-8, extension in 10-12, then the size right-aligned to column 26 or
// <DIR> in 14-18, then the date and time.
std::string rowText(const Row& row) {
    char text[96];
    if (row.directory) {
        std::snprintf(text, sizeof text, "%-8s %-3s <DIR>        %s\r\n", row.base.c_str(), row.ext.c_str(),
                      stamp(row.modified).c_str());
    } else {
        std::snprintf(text, sizeof text, "%-8s %-3s%14s %s\r\n", row.base.c_str(), row.ext.c_str(),
                      withCommas(row.size).c_str(), stamp(row.modified).c_str());
    }
    return text;
}

bool statRow(const std::string& host, Row& row) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return false;
    row.directory = S_ISDIR(st.st_mode);
    row.size = row.directory ? 0 : static_cast<unsigned long long>(st.st_size);
    row.modified = st.st_mtime;
    return true;
}

Row dotRow(const char* name, const std::string& host) {
    Row row;
    row.base = name;
    statRow(host, row);
    row.directory = true;
    return row;
}

std::string parentOf(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
}

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string listing(std::string_view argument) {
    const std::string invalidDrive = "Invalid drive specification\r\n";
    std::string_view text = trimmed(argument);
    if (text.size() >= 2 && text[1] == ':' && !isDriveLetter(text[0])) {
        return invalidDrive;
    }
    DosPath path;
    int code = parsePath(text, true, path);
    if (code == DosError::DiskNotReady) return invalidDrive;
    if (code != 0) return "Invalid path or file name\r\n";

    // The last name is the mask, unless it names a directory: that one is listed whole.
    HostPlace place;
    code = locate(path, place);
    std::string mask = "*.*";
    if (code == 0 && !path.leaf.name.empty()) {
        if (!hasWildcards(path.leaf.name) && place.leafIsDirectory) {
            path.dirs.push_back({path.leaf.name, path.leaf.full, place.leafHost});
            place.dir = joinHost(place.dir, place.leafHost);
        } else {
            mask = path.leaf.name;
        }
    }
    std::string out = " Volume in drive ";
    out += static_cast<char>('A' + path.drive);
    out += " has no label\r\n Directory of " + directoryText(path) + "\r\n\r\n";
    std::vector<Entry> entries;
    if (code != 0 || !listDirectory(place.dir, entries)) return out + "File not found\r\n";

    std::vector<Row> rows;
    if (!path.dirs.empty() && matchesEverything(mask)) {
        rows.push_back(dotRow(".", place.dir));
        rows.push_back(dotRow("..", parentOf(place.dir)));
    }
    size_t first = rows.size();
    for (const Entry& e : entries) {
        Row row;
        if (e.hidden || !matchesMask(e.dos, mask) || !statRow(joinHost(place.dir, e.host), row)) {
            continue;
        }
        size_t dot = e.dos.find('.');
        row.base = e.dos.substr(0, dot);
        row.ext = dot == std::string::npos ? "" : e.dos.substr(dot + 1);
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin() + static_cast<long>(first), rows.end(),
              [](const Row& a, const Row& b) { return a.base != b.base ? a.base < b.base : a.ext < b.ext; });
    if (rows.empty()) return out + "File not found\r\n";

    unsigned long long files = 0, bytes = 0;
    for (const Row& row : rows) {
        out += rowText(row);
        if (!row.directory) {
            ++files;
            bytes += row.size;
        }
    }
    struct statvfs fs;
    unsigned long long freeBytes = 0;
    if (statvfs(place.dir.c_str(), &fs) == 0) {
        freeBytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    }
    char summary[160];
    std::snprintf(summary, sizeof summary, "%9s file(s)%15s bytes\r\n%30s bytes free\r\n", withCommas(files).c_str(),
                  withCommas(bytes).c_str(), withCommas(freeBytes).c_str());
    return out + summary;
}

// Writes a command's output into one of the program's own files (no command writes
// anywhere else), whole or not at all: a failure leaves no file, never an older one that
// would be read as this output. 0 or the DOS code.
int writeWhole(const std::string& target, const std::string& output) {
    DosPath path;
    int code = parsePath(target, false, path);
    if (code != 0) return code;
    if (!isTemporaryFile(path)) return DosError::PathFileAccessError;
    if ((code = flushAllFiles()) != 0) return code;
    if (onRamDisk()) return replaceRamFile(path.leaf.name, output);
    std::string folder = temporaryFolder(true);
    if (folder.empty()) return DosError::PathNotFound;
    std::string host = joinHost(folder, path.leaf.name);
    // Whatever stands there but a file of ours is reported, not replaced; a read-only
    // attribute on our own file does not keep it from being replaced.
    struct stat st;
    if (lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return DosError::PathFileAccessError;
    std::string fresh = joinHost(folder, "." + path.leaf.name + "-XXXXXX");
    UniqueFd fd(mkstemp(fresh.data()));
    if (!fd) return codeOfErrno(errno);
    int slot = keepForRemoval(fresh);
    if (!writeAll(fd.get(), output.data(), output.size())) code = codeOfErrno(errno);
    if (int err = fd.close(); err != 0 && code == 0) code = codeOfErrno(err);
    if (code == 0 && rename(fresh.c_str(), host.c_str()) != 0) code = codeOfErrno(errno);
    if (code != 0) {
        unlink(fresh.c_str());
        if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(host.c_str());
    }
    forgetRemoval(slot);
    return code;
}

}  // namespace
}  // namespace pc::dos

namespace pc {

void runCommand(std::string_view command) {
    // The redirection is the program's own, at the end: a ">" before it is part of the
    // path (and no DOS name holds one).
    size_t arrow = command.rfind('>');
    std::string_view line = dos::trimmed(command.substr(0, arrow));
    std::string target =
        arrow == std::string_view::npos ? std::string() : dos::firstWord(dos::trimmed(command.substr(arrow + 1)));

    std::string word = dos::upperCase(dos::firstWord(line));
    std::string output;
    if (word == "DIR") {
        std::string argument = dos::firstWord(dos::trimmed(line.substr(word.size())));
        dos::dosState().lastListed = dos::upperCase(argument);
        output = dos::listing(argument);
    } else if (!line.empty()) {
        output = "Bad command or file name\r\n";
    }
    // Without a redirection the output would go to the screen, which the program never
    // asks for.
    if (target.empty()) return;
    if (int code = dos::writeWhole(target, output)) {
        dos::noteFailedOwnFile(target, code);
        raiseError(code);
    }
}

void setCommandTail(std::string text) { dos::dosState().tail = std::move(text); }

void setCommandArguments(std::vector<std::string> names) { dos::dosState().arguments = std::move(names); }

std::string lastFileRead() { return dos::dosState().lastRead; }
std::string lastListing() { return dos::dosState().lastListed; }

std::string commandTail() {
    std::string_view text = dos::dosState().tail;
    text = text.substr(0, text.find('\r'));
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return dos::upperCase(text.substr(first));
}

std::vector<std::string> commandArguments() {
    std::vector<std::string> names;
    for (const std::string& name : dos::dosState().arguments) {
        size_t first = name.find_first_not_of(' ');
        if (first != std::string::npos) names.push_back(dos::upperCase(std::string_view(name).substr(first)));
    }
    return names;
}

namespace {

std::string dosArgument(const std::string& arg, bool fromHere) {
    bool dosForm =
        arg.find('\\') != std::string::npos || (arg.size() >= 2 && arg[1] == ':' && dos::isDriveLetter(arg[0]));
    struct stat st;
    bool exists = !arg.empty() && stat(arg.c_str(), &st) == 0;
    std::string name;
    if (dosForm || (!exists && arg.find('/') == std::string::npos) || !dos::dosNameOfHostPath(arg, name, fromHere)) {
        return arg;
    }
    // A final "/" says folder even when there is none by that name: its listing then
    // reports it missing, rather than a file of no known type.
    bool folder = exists ? S_ISDIR(st.st_mode) : arg.back() == '/';
    if (folder && name.back() != '\\') name += '\\';
    return name;
}

}  // namespace

std::string dosCommandTail(const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ' ';
        out += dosArgument(args[i], false);
    }
    return out;
}

std::string dosPathFromHere(const std::string& arg) { return dosArgument(arg, true); }

}  // namespace pc
