// SPDX-License-Identifier: MIT
#include "platform/frontends/common/folder_sheet.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <ctime>

#include "platform/dos/dos.h"
#include "base/integer.h"

namespace pc {
namespace {

SheetCommand sheetCommand = nullptr;
pid_t making = -1;        // the run making the sheet, until it has been waited for
std::string makingName;   // the sheet's host path
std::string makingShown;  // and its name, as the notices give it

std::string leafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The first name of the shots' form that no file has in the folder, none of its pages
// either; empty when all are taken.
std::string freeName(const std::string& folder, double localSeconds) {
    std::time_t t = static_cast<std::time_t>(RoundDown(localSeconds));
    std::tm when{};
    gmtime_r(&t, &when);  // local time counted like UTC
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "qel-%Y%m%d-%H%M%S", &when);
    const std::string base = (folder.ends_with('/') ? folder : folder + "/") + stamp;
    for (int n = 1; n < 100; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        if (!exists(name + ".png") && !exists(name + "-1.png")) return name + ".png";
    }
    return {};
}

}  // namespace

void setSheetCommand(SheetCommand command) { sheetCommand = command; }

bool sheetFolders(const std::string& listing, std::string& folder, std::string& holder) {
    size_t last = listing.rfind('\\');
    if (last == std::string::npos || listing.size() < 2 || listing[1] != ':') return false;
    folder = listing.substr(0, last);
    if (folder.size() <= 2) folder = listing.substr(0, 2) + "\\";
    size_t up = folder.size() > 3 ? folder.rfind('\\') : std::string::npos;
    holder = up == std::string::npos ? folder : folder.substr(0, up > 2 ? up : 3);
    return true;
}

std::string startFolderSheet(double localSeconds) {
    finishedFolderSheet();
    if (making > 0) return "A sheet is being made: " + makingShown;
    std::string folderDos, holderDos;
    if (sheetCommand == nullptr) return "No sheet can be made here";
    if (!sheetFolders(lastListing(), folderDos, holderDos)) return "No folder is listed";
    std::string folder = hostPath(folderDos), holder = hostPath(holderDos);
    if (folder.empty() || holder.empty()) return "The folder has no name on the host";
    std::string sheet = freeName(holder, localSeconds);
    if (sheet.empty() || access(holder.c_str(), W_OK) != 0) return "The sheet cannot be written beside this folder";
    std::vector<std::string> args = sheetCommand(folder, sheet);
    if (args.empty()) return "No sheet can be made here";
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return "No sheet can be made now";
    if (pid == 0) {
        // Nothing of the screen's: no terminal to write on, none of its files.
        int quiet = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(quiet, fd);
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    making = pid;
    makingName = sheet;
    makingShown = leafOf(sheet);
    return "Making the sheet " + makingShown;
}

std::string finishedFolderSheet() {
    if (making <= 0) return {};
    int status = 0;
    pid_t ended = waitpid(making, &status, WNOHANG);
    if (ended == 0) return {};
    making = -1;
    // A picture that was not shown has its tile; the sheet is still made.
    std::string firstPage = makingName.substr(0, makingName.size() - 4) + "-1.png";
    if (ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) <= 1 && (exists(makingName) || exists(firstPage))) {
        return "Sheet " + (exists(makingName) ? makingShown : leafOf(firstPage) + " and on");
    }
    return "The sheet of this folder could not be made";
}

}  // namespace pc
