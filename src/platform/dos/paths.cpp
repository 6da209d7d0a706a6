// SPDX-License-Identifier: MIT
#include "platform/dos/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/platform.h"

namespace pc::dos {
namespace {

// A path's drive is never negative: the current drive or a letter already checked.
const Drive& driveOf(const Drives& state, int drive) { return state.drive[static_cast<size_t>(drive)]; }

std::vector<std::string> hostComponents(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = slash + 1;
    }
    return parts;
}

// The steps of host directories below a root, with the DOS names they show as.
std::vector<Step> stepsBelow(const std::string& root, const std::vector<std::string>& hosts) {
    std::vector<Step> steps;
    std::string dir = root;
    for (const std::string& host : hosts) {
        std::string dos = nameOfHost(dir, host);
        steps.push_back({dos, dos, host});
        dir = joinHost(dir, host);
    }
    return steps;
}

std::string canonical(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) return {};
    return buffer;
}

std::string currentHostDirectory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
    return buffer;
}

Drives& ready() {
    Drives& drives = dosState().drives;
    if (!drives.ready) {
        drives.ready = true;
        // The DOS names of the folders are found when shown (stepName): naming one such
        // as /tmp/tmp.Xy12 means reading /tmp, which a run that only opens files by their
        // paths never needs.
        std::vector<Step> cwd;
        for (std::string& host : hostComponents(currentHostDirectory())) cwd.push_back({{}, {}, std::move(host)});
        drives.drive[kCurrentDrive] = {true, std::string(1, '/'), std::move(cwd)};
    }
    return drives;
}

// The DOS name of a path's folder, found now for one known only by its host name.
std::string stepName(const DosPath& path, size_t index) {
    const Step& step = path.dirs[index];
    if (!step.dos.empty() || step.host.empty()) return step.dos;
    std::string dir = driveOf(ready(), path.drive).root;
    for (size_t i = 0; i < index; ++i) dir = joinHost(dir, path.dirs[i].host);
    return nameOfHost(dir, step.host);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool present(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Finds a DOS name in a host directory: 0 and the entry, 53 when there is none, or the
// code of a directory that cannot be read. A name given before resolves to the file it
// was given to, or to nothing when that file is gone, whatever the folder holds now.
int find(const std::string& dir, const Component& name, Entry& found) {
    auto given = [&]() -> int {
        const std::string* host = hostOfName(dir, name.name);
        if (host == nullptr) return -1;
        if (host->empty() || !present(joinHost(dir, *host))) return DosError::FileNotFound;
        found = {*host, name.name, (*host)[0] == '.'};
        return 0;
    };
    if (int code = given(); code >= 0) return code;
    // Not given yet: name what the folder holds now.
    std::vector<Entry> entries;
    if (!listDirectory(dir, entries)) {
        int err = errno;
        // A folder that may be passed through but not read still opens its 8.3 names.
        if (err == EACCES && present(joinHost(dir, name.name))) {
            nameOfHost(dir, name.name);
            if (int code = given(); code >= 0) return code;
        }
        if (err == ENOENT || err == ENOTDIR) return DosError::PathNotFound;
        return codeOfErrno(err);
    }
    if (int code = given(); code >= 0) return code;
    // A long name written out in full names the host file it spells.
    if (name.full != name.name) {
        for (const Entry& e : entries) {
            if (upperCase(e.host) == name.full) {
                found = e;
                return 0;
            }
        }
    }
    return DosError::FileNotFound;
}

// Why a folder may not hold the program's own files, or empty when it may: it must be a
// folder (not a link) of the user's with mode 0700, in folders no other user can change
// (a folder others may write is safe only with its sticky bit, as /tmp has).
std::string privacyProblem(const std::string& folder) {
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) return "cannot be examined";
    if (S_ISLNK(st.st_mode)) return "is a link";
    if (!S_ISDIR(st.st_mode)) return "is no folder";
    if (st.st_uid != geteuid()) return "belongs to another user";
    if ((st.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("has mode ") + mode + ", not 0700";
    }
    std::string dir = canonical(folder);
    while (dir.size() > 1) {
        dir = dir.substr(0, std::max<size_t>(dir.rfind('/'), 1));
        if (stat(dir.c_str(), &st) != 0) return "lies in " + dir + ", which cannot be examined";
        bool othersMayWrite = (st.st_mode & 0022) != 0 && (st.st_mode & S_ISVTX) == 0;
        bool othersOwn = st.st_uid != geteuid() && st.st_uid != 0;
        if (othersMayWrite || othersOwn) return "lies in " + dir + ", which other users can change";
    }
    return {};
}

}  // namespace

std::string joinHost(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

int parsePath(std::string_view text, bool wildcards, DosPath& path) {
    Drives& state = ready();
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

    path = DosPath{};
    if (text.size() >= 2 && text[1] == ':') {
        char letter = upperCase(text.substr(0, 1))[0];
        if (letter < 'A' || letter > 'Z') return DosError::BadFileName;
        path.drive = letter - 'A';
        text.remove_prefix(2);
    }
    const Drive& drive = driveOf(state, path.drive);
    if (!drive.mounted) return DosError::DiskNotReady;
    if (text.empty() || (text.front() != '\\' && text.front() != '/')) path.dirs = drive.cwd;

    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view token = text.substr(start, end - start);
        bool last = end == text.size();
        start = end + 1;
        if (token.empty() || token == ".") continue;
        if (token == "..") {
            if (!path.dirs.empty()) path.dirs.pop_back();
            continue;
        }
        Component c;
        if (!parseComponent(token, wildcards && last, c)) return DosError::BadFileName;
        if (last) {
            path.leaf = std::move(c);
        } else {
            path.dirs.push_back({c.name, c.full, {}});
        }
    }
    return 0;
}

std::string directoryText(const DosPath& path) {
    std::string text(1, static_cast<char>('A' + path.drive));
    text += ":\\";
    for (size_t i = 0; i < path.dirs.size(); ++i) {
        if (i > 0) text += '\\';
        text += stepName(path, i);
    }
    return text;
}

std::string pathText(const DosPath& path) {
    std::string text = directoryText(path);
    if (text.back() != '\\') text += '\\';
    return text + path.leaf.name;
}

bool isWrittenFile(const DosPath& path) {
    const DosState& state = dosState();
    if (state.writtenLeaf.empty() || path.drive != state.writtenDrive || path.leaf.name != state.writtenLeaf ||
        path.dirs.size() != state.writtenDirs.size()) {
        return false;
    }
    const DosPath written{state.writtenDrive, state.writtenDirs, {}};
    for (size_t i = 0; i < path.dirs.size(); ++i) {
        const Step &step = path.dirs[i], &other = written.dirs[i];
        if (step.dos.empty() && other.dos.empty()) {
            if (step.host != other.host) return false;
        } else if (stepName(path, i) != stepName(written, i)) {
            return false;
        }
    }
    return true;
}

bool isTemporaryFile(const DosPath& path) {
    if (path.drive != kCurrentDrive || path.dirs.size() != 1 || stepName(path, 0) != "TMP") {
        return false;
    }
    const std::string& name = path.leaf.name;
    return name == "QEL-TMP.$$$" || name == "QEL-VPX.$$$" || name == "QEL-VEC.$$$";
}

std::string ownFileName(std::string_view name) {
    DosPath path;
    if (name.empty() || parsePath(name, false, path) != 0 || !isTemporaryFile(path)) return {};
    return "C:\\TMP\\" + path.leaf.name;
}

void noteFailedOwnFile(std::string_view name, int code) {
    std::string own = ownFileName(name);
    if (own.empty()) return;
    dosState().failedOwnFile = std::move(own);
    dosState().failedOwnCode = code;
}

int locate(DosPath& path, HostPlace& place) {
    place = HostPlace{};
    place.dir = driveOf(ready(), path.drive).root;
    for (Step& step : path.dirs) {
        if (step.host.empty()) {
            Entry entry;
            int code = find(place.dir, {step.dos, step.full}, entry);
            if (code != 0) return code == DosError::FileNotFound ? DosError::PathNotFound : code;
            step.host = entry.host;
            step.dos = entry.dos;
        }
        place.dir = joinHost(place.dir, step.host);
        if (!isDirectory(place.dir)) return DosError::PathNotFound;
    }
    if (path.leaf.name.empty()) {
        place.leafIsDirectory = true;
        return 0;
    }
    Entry entry;
    int code = find(place.dir, path.leaf, entry);
    if (code == DosError::FileNotFound) return 0;
    if (code != 0) return code;
    place.leafHost = entry.host;
    path.leaf.name = entry.dos;
    place.leafIsDirectory = isDirectory(joinHost(place.dir, entry.host));
    return 0;
}

namespace {

// The folder of the program's own files and why it may not be used (empty when it may).
// No folder at all (a missing --tmp, no home) is a missing C:\TMP, no problem.
struct TemporaryPlace {
    std::string folder;
    std::string problem;
};

// The folder is made only when `make` asks for it (something is about to be written
// there): a run that only reads leaves no trace. A folder not made yet has no problem.
// Without a named folder the files are on the RAM disk, which has none.
TemporaryPlace temporaryPlace(bool make) {
    Drives& state = ready();
    if (!state.tempNamed) return {};
    if (state.tempFolder.empty() && make && state.makeTempFolder != nullptr) state.tempFolder = state.makeTempFolder();
    struct stat st;
    if (lstat(state.tempFolder.c_str(), &st) != 0) return {};
    std::string problem = privacyProblem(state.tempFolder);
    if (!problem.empty()) return {{}, "the temporary folder " + state.tempFolder + " " + problem};
    return {state.tempFolder, {}};
}

}  // namespace

std::string temporaryFolder(bool make) { return temporaryPlace(make).folder; }

int codeOfErrno(int err) {
    switch (err) {
        case ENOENT: return DosError::FileNotFound;
        case ENOTDIR: return DosError::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:  // a new file whose name is taken meanwhile
        case ELOOP:   // a link where none may be
        case EBUSY:
        case ETXTBSY: return DosError::PathFileAccessError;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return DosError::DiskFull;
        case EMFILE:
        case ENFILE: return DosError::TooManyFiles;
        case ENAMETOOLONG: return DosError::BadFileName;
        default: return DosError::DeviceIoError;
    }
}

bool dosNameOfHostPath(const std::string& host, std::string& dos, bool fromHere) {
    Drives& state = ready();
    std::string absolute = !host.empty() && host[0] == '/' ? host : joinHost(currentHostDirectory(), host);
    // The folders are resolved, the last name is kept as the user gave it (a link stays
    // the link, under its own name).
    std::vector<std::string> parts = hostComponents(absolute);
    if (!parts.empty()) {
        std::string last = parts.back();
        parts.pop_back();
        std::string parent = "/";
        for (const std::string& part : parts) parent = joinHost(parent, part);
        std::string real = canonical(parent);
        if (!real.empty()) parts = hostComponents(real);
        parts.push_back(std::move(last));
    }
    int best = -1;
    size_t bestDepth = 0;
    for (int d = 0; d < 26; ++d) {
        const Drive& drive = driveOf(state, d);
        if (!drive.mounted) continue;
        std::vector<std::string> root = hostComponents(drive.root);
        bool inside = root.size() <= parts.size() && std::equal(root.begin(), root.end(), parts.begin());
        if (inside && (best < 0 || root.size() > bestDepth)) {
            best = d;
            bestDepth = root.size();
        }
    }
    if (best < 0) return false;
    if (fromHere && best == kCurrentDrive) {
        const Drive& drive = driveOf(state, best);
        std::vector<std::string> here = hostComponents(drive.root);
        std::string dir = drive.root;
        for (const Step& step : drive.cwd) {
            here.push_back(step.host);
            dir = joinHost(dir, step.host);
        }
        if (here.size() <= parts.size() && std::equal(here.begin(), here.end(), parts.begin())) {
            std::string text(1, '.');
            std::vector<std::string> below(parts.begin() + static_cast<long>(here.size()), parts.end());
            for (const Step& step : stepsBelow(dir, below)) {
                text += '\\';
                text += step.dos;
            }
            dos = std::move(text);
            return true;
        }
    }
    DosPath path;
    path.drive = best;
    path.dirs = stepsBelow(driveOf(state, best).root,
                           std::vector<std::string>(parts.begin() + static_cast<long>(bestDepth), parts.end()));
    dos = directoryText(path);
    return true;
}

}  // namespace pc::dos

namespace pc {

bool mountDrive(char letter, const std::string& hostDir) {
    char upper = dos::upperCase(std::string_view(&letter, 1))[0];
    if (upper < 'A' || upper > 'Z') return false;
    std::string root = dos::canonical(hostDir);
    if (root.empty() || !dos::isDirectory(root)) return false;
    dos::Drives& state = dos::ready();
    state.drive[static_cast<size_t>(upper - 'A')] = {true, root, {}};
    return true;
}

std::string temporaryFolderProblem() { return dos::temporaryPlace(false).problem; }

std::string takeFailedOwnFile(int code) {
    dos::DosState& state = dos::dosState();
    std::string name = state.failedOwnCode == code ? state.failedOwnFile : std::string();
    state.failedOwnFile.clear();
    state.failedOwnCode = 0;
    return name;
}

void setTempFolder(const std::string& hostDir) {
    dos::Drives& state = dos::ready();
    state.tempNamed = true;
    state.tempFolder = hostDir;
    state.makeTempFolder = nullptr;
}

void setTempFolderMaker(std::string (*make)()) {
    dos::Drives& state = dos::ready();
    state.tempNamed = true;
    state.tempFolder.clear();
    state.makeTempFolder = make;
}

std::string hostPath(std::string_view dosPath) {
    dos::DosPath path;
    dos::HostPlace place;
    if (dos::parsePath(dosPath, false, path) != 0) return {};
    if (dos::isTemporaryFile(path)) {
        std::string folder = dos::temporaryFolder();
        return folder.empty() ? folder : dos::joinHost(folder, path.leaf.name);
    }
    if (dos::locate(path, place) != 0) return {};
    if (path.leaf.name.empty()) return place.dir;
    if (!place.leafHost.empty()) return dos::joinHost(place.dir, place.leafHost);
    // A new file's path, unless a host file there shows under another name.
    std::string fresh = dos::joinHost(place.dir, path.leaf.name);
    return dos::present(fresh) ? std::string() : fresh;
}

void writeUnderHostName(std::string_view dosPath, std::string hostPath) {
    dos::DosState& state = dos::dosState();
    dos::DosPath path;
    if (dosPath.empty() || dos::parsePath(dosPath, false, path) != 0 || path.leaf.name.empty()) {
        state.writtenDirs.clear();
        state.writtenLeaf.clear();
        state.writtenHost.clear();
        return;
    }
    state.writtenDrive = path.drive;
    state.writtenDirs = std::move(path.dirs);
    state.writtenLeaf = std::move(path.leaf.name);
    state.writtenHost = std::move(hostPath);
}

}  // namespace pc
