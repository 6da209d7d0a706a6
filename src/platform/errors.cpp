// SPDX-License-Identifier: MIT
// Raising DOS error codes and ending the program.
#include "platform/frontend.h"
#include "platform/platform.h"

namespace pc {
namespace {

// An error code goes to the installed handler, or, when there is none or it is already running,
// becomes a message that ends the program by exception. The handler and the flag below are shared
// by the whole process.
ErrorHandler installedHandler = nullptr;
bool handling = false;  // an error raised while the handler runs ends the program

}  // namespace

// A null handler makes the next error end the program.
void setErrorHandler(ErrorHandler handler) { installedHandler = handler; }

void raiseError(int code) {
    // If the handler for error 5 itself raises 53, this ends the run with "Error number 53 (file
    // not found)" instead of recursing.
    if (installedHandler == nullptr || handling) {
        endProgram(1, "Error number " + std::to_string(code) + " (" + errorDescription(code) + ")");
    }
    // A destructor clears the flag because the handler may leave by throwing; left set, it would
    // make the next error fatal.
    struct Guard {
        Guard() { handling = true; }
        ~Guard() { handling = false; }
    } guard;
    // If the handler returns, so does raiseError, and the caller carries on after the failed
    // operation.
    installedHandler(code);
}

void endProgram(int status, std::string message) { throw ProgramEnd{status, std::move(message)}; }

std::string errorDescription(int code) {
    switch (code) {
        case 5: return "illegal function call";
        case 6: return "overflow";
        case 7: return "out of memory";
        case 9: return "subscript out of range";
        case 11: return "division by zero";
        case 14: return "out of string space";
        case 52: return "bad file name or number";
        case 53: return "file not found";
        case 54: return "bad file mode";
        case 57: return "device I/O error";
        case 61: return "disk full";
        case 62: return "input past end of file";
        case 64: return "bad file name";
        case 67: return "too many files";
        case 68: return "device unavailable";
        case 70: return "permission denied";
        case 71: return "disk not ready";
        case 72: return "disk-media error";
        case 75: return "path/file access error";
        case 76: return "path not found";
        default: return "unprintable error";
    }
}

}  // namespace pc
