// SPDX-License-Identifier: MIT
// The one handler of every error an operation raises.
#pragma once

#include <string>

// Code 75 is reported in a yellow box and, after a key, the work goes on with the step
// after the failed one. Any other code raised while a file of the user's is worked on
// (see UserFileWork) ends that work only, through FileFailure; elsewhere it is reported
// in a red box and ends the program with exit status 1 and a line on standard error.
void HandleError(int code);

// What ends the work on a file of the user's: caught by the command that worked on it.
struct FileFailure {
    int code;
    std::string file;  // set by a reader when the failing file is not the one asked for
};

// Alive while a command works on a file the user asked for (a picture read, a file
// deleted): a damaged or vanished file ends that command, never the program. The
// program's own files are never worked on inside one.
class UserFileWork {
public:
    UserFileWork();
    ~UserFileWork();
    UserFileWork(const UserFileWork&) = delete;
    UserFileWork& operator=(const UserFileWork&) = delete;
};
bool WorkingOnUserFile();

// What was wrong, in the user's words: "a value out of range", "file not found".
std::string FailureReason(int code);
// "JUNK.BMP: not a picture of this type (a number out of range)": the file's name and
// what was wrong with it, for the status line. `action` is what could not be done with
// a file the disk did not give ("cannot be read", "not deleted").
std::string FileFailureText(const std::string& name, int code, const std::string& action);
