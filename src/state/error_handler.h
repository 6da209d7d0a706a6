// SPDX-License-Identifier: MIT
// What ends the work on a file of the user's, and the words that say why: shared by the
// readers, the writers and the error handler above them (browser/error_handler.h).
#pragma once

#include <string>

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

// Alive while a command needs to know whether one of its steps failed with an error the
// handler let pass (code 75: the step had no effect and the work went on). Each one
// alive sees every such error, nested ones too.
class PassedErrors {
public:
    PassedErrors();
    ~PassedErrors();
    PassedErrors(const PassedErrors&) = delete;
    PassedErrors& operator=(const PassedErrors&) = delete;
    int last() const { return last_; }  // the code of the last error let pass, or 0

private:
    friend void NotePassedError(int code);
    int last_ = 0;
    PassedErrors* outer_;
};
// Called by the handler for an error it lets pass.
void NotePassedError(int code);

// What was wrong, in the user's words: "a value out of range", "file not found".
std::string FailureReason(int code);
// "JUNK.BMP: not a picture of this type (a number out of range)": the file's name and
// what was wrong with it, for the status line. `action` is what could not be done with
// a file the disk did not give ("cannot be read", "not deleted").
std::string FileFailureText(const std::string& name, int code, const std::string& action);
