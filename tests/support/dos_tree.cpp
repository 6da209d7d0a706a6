// SPDX-License-Identifier: MIT
#include "support/dos_tree.h"

#include <filesystem>
#include <stdexcept>

#include "platform/dos/dos.h"

namespace testing_support {

// Mounts a temporary host folder as a DOS drive and fills it through host paths, while Dos spells
// the matching DOS paths. The mount goes to pc's current machine, so that machine must be in place
// before construction.
DosTree::DosTree(char letter) : letter_(letter) {
    if (!pc::mountDrive(letter, root_.path())) throw std::runtime_error("mountDrive failed");
    pc::setTempFolder(temp_.path());
}

void DosTree::AddFile(const std::string& relative, const std::string& contents) {
    std::filesystem::path path = std::filesystem::path(root_.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    WriteHostFile(path.string(), contents);
}

void DosTree::AddDirectory(const std::string& relative) {
    std::filesystem::create_directories(std::filesystem::path(root_.path()) / relative);
}

// The root has no trailing backslash: "" gives "D:", while "PICS/SUB" gives "D:\PICS\SUB".
std::string DosTree::Dos(const std::string& relative) const {
    std::string path = std::string(1, letter_) + ":";
    if (relative.empty()) return path;
    path += "\\";
    for (char c : relative) path += c == '/' ? '\\' : c;
    return path;
}

}  // namespace testing_support
