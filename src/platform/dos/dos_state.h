// SPDX-License-Identifier: MIT
// What the DOS of one machine holds: its open files, drives, the short names it has
// given and the command line. Its files reach it through dosState().
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/staging.h"
#include "platform/host_io.h"

namespace pc::dos {

// One directory level of a DOS path: its DOS name and, once found, its host name.
struct Step {
    std::string dos;
    std::string full;  // as written, uncut (to match a long host name)
    std::string host;
};

enum class Mode { Closed, Binary, Read, Input, Output };

constexpr int kMaxFiles = 15;  // as many as DOS gave a program

struct OpenFile {
    int fd = -1;
    Mode mode = Mode::Closed;
    int64_t position = 0;
    bool shortRead = false;      // the last read came up short
    std::vector<uint8_t> cache;  // file bytes from cacheStart
    int64_t cacheStart = 0;
    std::vector<uint8_t> pending;  // written bytes not yet on the host, from pendingStart
    int64_t pendingStart = 0;
    StagedFile staged;      // a file being written: fd is staged.fd
    bool failed = false;    // a write has failed: closing drops what was written
    bool inMemory = false;  // a file of the RAM disk, bounded by its room
    std::string ownFile;    // the DOS name of one of the program's own files, else empty
};

// The short names given in one host directory, both ways. A name stays given when its
// file is gone, so that it is never handed to another file.
struct GivenNames {
    std::map<std::string, std::string> hostOf;  // short name -> host name
    std::map<std::string, std::string> dosOf;   // host name -> short name
};

struct Drive {
    bool mounted = false;
    std::string root;       // host directory, canonical
    std::vector<Step> cwd;  // current directory below the root
};

struct Drives {
    bool ready = false;
    std::array<Drive, 26> drive;
    // A host folder named for the program's own files (setTempFolder), used as it is;
    // without one they are on the RAM disk.
    bool tempNamed = false;
    std::string tempFolder;
    // Makes the named folder when something is first written there (setTempFolderMaker):
    // its path, the same at every call, or empty when it could not be made.
    std::string (*makeTempFolder)() = nullptr;
};

struct DosState {
    std::array<OpenFile, kMaxFiles> files;
    Drives drives;
    std::map<std::string, GivenNames> givenNames;  // by host directory
    std::string tail;
    std::vector<std::string> arguments;
    std::string lastRead;
    std::string lastListed;
    std::map<std::string, UniqueFd> ramDisk;  // its files by DOS name (ram_disk.h)
    // writeUnderHostName: the file as parsePath gives it (C:\OUT\CAT.BMP as its drive,
    // folders and leaf; no leaf: none), and the host path its writes go to.
    int writtenDrive = 0;
    std::vector<Step> writtenDirs;
    std::string writtenLeaf, writtenHost;
    std::string failedOwnFile;  // the last own file that could not be written, and why
    int failedOwnCode = 0;
};

// The DOS of the current machine (pc/machine.cpp keeps it in the machine's state, which
// this folder never includes: the machine holds its DOS, not the other way round).
DosState& dosState();

}  // namespace pc::dos
