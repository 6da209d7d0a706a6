// SPDX-License-Identifier: MIT
// A host directory tree mounted as a DOS drive, with a temporary folder of its own for
// the program's C:\TMP files.
#pragma once

#include <string>

#include "support/qel_run.h"

namespace testing_support {

class DosTree {
public:
    // Mounts a fresh empty directory as drive letter of the current machine and points
    // its temporary files at another fresh one; the machine is to be thrown away first.
    explicit DosTree(char letter = 'D');
    ~DosTree() = default;
    DosTree(const DosTree&) = delete;
    DosTree& operator=(const DosTree&) = delete;

    // Paths relative to the tree's root, "/"-separated; parents are made as needed.
    void AddFile(const std::string& relative, const std::string& contents = {});
    void AddDirectory(const std::string& relative);

    // "D:" for the root, "D:\PICS" for "PICS": the DOS path of a directory in the tree.
    std::string Dos(const std::string& relative = {}) const;
    const std::string& hostRoot() const { return root_.path(); }
    const std::string& tempFolder() const { return temp_.path(); }

private:
    char letter_;
    TempDir root_;
    TempDir temp_;
};

}  // namespace testing_support
