// SPDX-License-Identifier: MIT
// DOS error codes, raising them, and ending the program. Here rather than with the rest
// of the PC's interface because the integer rules every layer uses raise overflow.
#pragma once

#include <string>

namespace pc {

// The codes the program raises and tests, by what they mean.
namespace DosError {
constexpr int IllegalFunctionCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int OutOfStringSpace = 14;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEndOfFile = 62;
constexpr int BadFileName = 64;
constexpr int TooManyFiles = 67;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int DiskMediaError = 72;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
}  // namespace DosError

using ErrorHandler = void (*)(int code);

// The handler sees every raised code. It returns to resume with the step after the
// failed one, or ends the program through endProgram.
void setErrorHandler(ErrorHandler handler);
// Raise a code: calls the handler; returns only when the handler resumes.
void raiseError(int code);
// End the program now: status 0 for a normal end, 1 after a fatal error (message goes
// to standard error as it is, a line a line: a host name in it is put through
// EscapeControls first). The screen is left as it is.
[[noreturn]] void endProgram(int status, std::string message = {});
// What a code means, in words ("file not found"), for messages outside the screen.
std::string errorDescription(int code);

// Thrown by endProgram; caught at the top of main.
struct ProgramEnd {
    int status;
    std::string message;
};

}  // namespace pc
