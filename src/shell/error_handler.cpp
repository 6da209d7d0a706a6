// SPDX-License-Identifier: MIT
#include "shell/error_handler.h"

#include "platform/platform.h"
#include "base/integer.h"
#include "shell/state.h"
#include "ui/screen_furniture.h"

namespace {

int userFileWork = 0;  // how many UserFileWork are alive

// What a file's content did to the reader, in the user's words; empty for codes that
// come from the disk rather than from what the file holds.
std::string ContentProblem(int code) {
    switch (code) {
        case 5: return "a value out of range";
        case 6: return "a number out of range";
        case 9: return "an index out of range";
        case 11: return "a division by zero";
        default: return {};
    }
}

std::string DiskProblem(int code) {
    switch (code) {
        case 52: return "bad file name or number";
        case 53: return "file not found";
        case 57: return "disk read error";
        case 61: return "disk full";
        case 64: return "bad file name";
        case 67: return "too many files open";
        case 68: return "drive not available";
        case 70: return "permission denied";
        case 71: return "drive not ready";
        case 72: return "disk media error";
        case 75: return "file access error";
        case 76: return "path not found";
        default: return "error" + pc::numberText(code);
    }
}

}  // namespace

UserFileWork::UserFileWork() { ++userFileWork; }
UserFileWork::~UserFileWork() { --userFileWork; }
bool WorkingOnUserFile() { return userFileWork > 0; }

std::string FailureReason(int code) {
    std::string content = ContentProblem(code);
    if (!content.empty()) return content;
    if (code == 62 || code == 54) return "cut short";
    if (code == 7 || code == 14) return "out of memory";
    return DiskProblem(code);
}

std::string FileFailureText(const std::string& name, int code, const std::string& action) {
    std::string content = ContentProblem(code);
    if (!content.empty()) return name + ": not a picture of this type (" + content + ")";
    // The end of the data met, or a screen image's copy left short: the file holds less
    // than its type needs.
    if (code == 62 || code == 54) return name + ": the file is cut short";
    if (code == 7 || code == 14) return name + ": too large to show (out of memory)";
    return name + ": " + action + " (" + DiskProblem(code) + ")";
}

void HandleError(int code) {
    state.lastError = Checked16(code);
    std::string message = "Error number" + pc::numberText(code);
    pc::beep();
    if (code == 75) {
        ShowMessageBox("FILE ACCESS ERROR", message, 14);
        pc::waitCharacter();
        return;  // the failed step has no effect; its caller goes on
    }
    // The command that works on the user's file says what was wrong on the status line.
    if (WorkingOnUserFile()) throw FileFailure{code, {}};
    ShowMessageBox("SYSTEM ERROR", message, 4);
    // A failure is never reported as success: status 1 and a line for the caller.
    pc::endProgram(1, "SYSTEM ERROR: " + message + " (" + pc::errorDescription(code) + ")");
}
