// SPDX-License-Identifier: MIT
// Raising DOS error codes and ending the program.
#include "base/errors.h"

namespace pc {
namespace {

// Null until setErrorHandler is called; while it is null, every raised code is fatal.
ErrorHandler installedHandler = nullptr;
bool handling = false;  // an error raised while the handler runs ends the program

}  // namespace

// Replaces the earlier handler without keeping it; null makes raised codes fatal again.
void setErrorHandler(ErrorHandler handler) { installedHandler = handler; }

void raiseError(int code) {
    // With no handler, code 6 ends the program with status 1 and "Error number 6 (overflow)".
    // endProgram throws, so control never falls through to the call below.
    if (installedHandler == nullptr || handling) {
        endProgram(1, "Error number " + std::to_string(code) + " (" + errorDescription(code) + ")");
    }
    // Cleared by a destructor because the handler may leave by endProgram's exception as well as
    // by returning. A nested raise throws before making its own guard, so the outer one clears the
    // flag during unwinding.
    struct Guard {
        Guard() { handling = true; }
        ~Guard() { handling = false; }
    } guard;
    installedHandler(code);
}

// Being an exception, this runs the destructors of the callers' locals on its way up.
void endProgram(int status, std::string message) { throw ProgramEnd{status, std::move(message)}; }

// Codes without a case, 0 and negatives included, share the default text.
std::string errorDescription(int code) {
    switch (code) {
        case DosError::IllegalFunctionCall: return "illegal function call";
        case DosError::Overflow: return "overflow";
        case DosError::OutOfMemory: return "out of memory";
        case DosError::SubscriptOutOfRange: return "subscript out of range";
        case DosError::DivisionByZero: return "division by zero";
        case DosError::OutOfStringSpace: return "out of string space";
        case DosError::BadFileNameOrNumber: return "bad file name or number";
        case DosError::FileNotFound: return "file not found";
        case DosError::BadFileMode: return "bad file mode";
        case DosError::DeviceIoError: return "device I/O error";
        case DosError::DiskFull: return "disk full";
        case DosError::InputPastEndOfFile: return "input past end of file";
        case DosError::BadFileName: return "bad file name";
        case DosError::TooManyFiles: return "too many files";
        case DosError::DeviceUnavailable: return "device unavailable";
        case DosError::PermissionDenied: return "permission denied";
        case DosError::DiskNotReady: return "disk not ready";
        case DosError::DiskMediaError: return "disk-media error";
        case DosError::PathFileAccessError: return "path/file access error";
        case DosError::PathNotFound: return "path not found";
        default: return "unprintable error";
    }
}

}  // namespace pc
