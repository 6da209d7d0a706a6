// SPDX-License-Identifier: MIT
#include "batch/work_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"

namespace batch {

namespace {
// Holds the parent folder chosen for the run; while it is empty, the environment decides.
std::string givenWorkFolderParent;
}  // namespace

std::string workFolderParent() {
    if (!givenWorkFolderParent.empty()) return givenWorkFolderParent;
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

void setWorkFolderParent(const std::string& dir) { givenWorkFolderParent = dir; }

// Besides checking, this makes dir the program's temporary folder, since
// pc::temporaryFolderProblem takes no folder of its own.
std::string workFolderProblem(const std::string& dir) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) return std::strerror(errno);
    // The same rule as the program's own temporary folder.
    pc::setTempFolder(dir);
    return pc::temporaryFolderProblem();
}

}  // namespace batch
