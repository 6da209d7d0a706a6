// SPDX-License-Identifier: MIT
#include "state/error_handler.h"

#include "platform/platform.h"

namespace {

// Turns error codes into the words a user reads, and tracks which scopes are working on a user's
// file or watching for passed errors. The counter and the list change in constructors and
// destructors, so they follow scopes even when an exception unwinds them. Both text builders test
// a code in the same order: file content, short data, memory, then disk, whose table also takes
// unknown codes.
int userFileWork = 0;  // how many UserFileWork are alive
// Head of a list threaded through the objects themselves, newest first; null when none is alive.
PassedErrors* innermostPassed = nullptr;

// What a file's content did to the reader, in the user's words; empty for codes that
// come from the disk rather than from what the file holds.
std::string ContentProblem(int code) {
    switch (code) {
        case pc::DosError::IllegalFunctionCall: return "a value out of range";
        case pc::DosError::Overflow: return "a number out of range";
        case pc::DosError::SubscriptOutOfRange: return "an index out of range";
        case pc::DosError::DivisionByZero: return "a division by zero";
        default: return {};
    }
}

std::string DiskProblem(int code) {
    switch (code) {
        case pc::DosError::BadFileNameOrNumber: return "bad file name or number";
        case pc::DosError::FileNotFound: return "file not found";
        case pc::DosError::DeviceIoError: return "disk read error";
        case pc::DosError::DiskFull: return "disk full";
        case pc::DosError::BadFileName: return "bad file name";
        case pc::DosError::TooManyFiles: return "too many files open";
        case pc::DosError::DeviceUnavailable: return "drive not available";
        case pc::DosError::PermissionDenied: return "permission denied";
        case pc::DosError::DiskNotReady: return "drive not ready";
        case pc::DosError::DiskMediaError: return "disk media error";
        case pc::DosError::PathFileAccessError: return "file access error";
        case pc::DosError::PathNotFound: return "path not found";
        default: return "error" + pc::numberText(code);
    }
}

}  // namespace

// A count rather than a flag, so an inner scope ending leaves the outer one in force.
UserFileWork::UserFileWork() { ++userFileWork; }
UserFileWork::~UserFileWork() { --userFileWork; }
bool WorkingOnUserFile() { return userFileWork > 0; }

PassedErrors::PassedErrors() : outer_(innermostPassed) { innermostPassed = this; }
// Restores the previous head, which is right only if objects die in reverse order of creation, as
// locals do.
PassedErrors::~PassedErrors() { innermostPassed = outer_; }

void NotePassedError(int code) {
    // A later code overwrites an earlier one, and with an empty list nothing is recorded.
    for (PassedErrors* p = innermostPassed; p != nullptr; p = p->outer_) p->last_ = code;
}

std::string FailureReason(int code) {
    std::string content = ContentProblem(code);
    if (!content.empty()) return content;
    if (code == pc::DosError::InputPastEndOfFile || code == pc::DosError::BadFileMode) return "cut short";
    if (code == pc::DosError::OutOfMemory || code == pc::DosError::OutOfStringSpace) return "out of memory";
    return DiskProblem(code);
}

std::string FileFailureText(const std::string& name, int code, const std::string& action) {
    std::string content = ContentProblem(code);
    if (!content.empty()) return name + ": not a picture of this type (" + content + ")";
    // The end of the data met, or a screen image's copy left short: the file holds less
    // than its type needs.
    if (code == pc::DosError::InputPastEndOfFile || code == pc::DosError::BadFileMode)
        return name + ": the file is cut short";
    if (code == pc::DosError::OutOfMemory || code == pc::DosError::OutOfStringSpace)
        return name + ": too large to show (out of memory)";
    // Only this branch uses action: DiskFull with "A.PCX" and "not saved" gives "A.PCX: not saved
    // (disk full)".
    return name + ": " + action + " (" + DiskProblem(code) + ")";
}
