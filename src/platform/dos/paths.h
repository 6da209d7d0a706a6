// SPDX-License-Identifier: MIT
// Drives and DOS paths: from a DOS name to the host file it stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_state.h"
#include "platform/dos/names.h"

namespace pc::dos {

constexpr int kCurrentDrive = 2;  // C:

// A DOS path taken apart without looking at the host: "." and ".." are applied, a
// relative path starts from the drive's current directory.
struct DosPath {
    int drive = kCurrentDrive;  // 0 for A:
    std::vector<Step> dirs;     // from the root to the directory holding the leaf
    Component leaf;             // empty: the path names the directory itself
};

// 0, or the DOS code: 64 for a bad name, 71 for an absent drive. Only the leaf may hold
// wildcards, and only when asked.
int parsePath(std::string_view text, bool wildcards, DosPath& path);

// "C:\PICS": the drive and the directories of a path.
std::string directoryText(const DosPath& path);

// "C:\PICS\CAT.PCX": the whole path, its leaf too.
std::string pathText(const DosPath& path);

// Whether the path names the file writeUnderHostName gave, folder by folder: one known
// on both sides only by its host name is the same folder by that name, without making up
// its DOS name, which reads the folder above it (all of /tmp's names for a folder there).
bool isWrittenFile(const DosPath& path);

// Whether the path is one of the program's own temporary files in C:\TMP.
bool isTemporaryFile(const DosPath& path);

// "C:\TMP\QEL-TMP.$$$" for a name of one of the program's own files, else empty.
std::string ownFileName(std::string_view name);
// Keeps the name of an own file (empty: none) that could not be written, with the code
// raised for it, for the error box (takeFailedOwnFile).
void noteFailedOwnFile(std::string_view name, int code);

// Where a parsed path is on the host.
struct HostPlace {
    std::string dir;       // host directory of the path's directories
    std::string leafHost;  // host name of the leaf when it exists, else empty
    bool leafIsDirectory = false;
};

// Finds the directories on the host (their host names and DOS names are filled in) and
// the leaf if it exists. 0, or the DOS code: 76 when a directory is missing.
int locate(DosPath& path, HostPlace& place);

// The host folder named for the temporary files; empty when there is none, it may not
// be used, or the files are on the RAM disk (ram_disk.h). With `make`, a folder of a
// maker (setTempFolderMaker) is made when missing, ready for writing.
std::string temporaryFolder(bool make = false);

// "dir/name", without a doubled slash after the root.
std::string joinHost(const std::string& dir, std::string_view name);

// The DOS code for a failed host call.
int codeOfErrno(int err);

// The DOS name of a host path (relative ones from the current directory) through the
// mounts, with short names where needed; false when no drive holds it. `fromHere` gives
// a path in the current directory of C: or below it as ".\NAME" relative to it.
bool dosNameOfHostPath(const std::string& host, std::string& dos, bool fromHere = false);

}  // namespace pc::dos
