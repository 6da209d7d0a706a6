// SPDX-License-Identifier: MIT
// Putting a picture file on the screen: the choice of reader by extension.
#pragma once

#include <cstdint>
#include <string>

// How a picture came out, as its reader told it in statusText.
enum class Shown : int16_t {
    Picture,
    WithNote,     // shown, with a note on how (INFO: ...)
    WithWarning,  // shown as far as the file allowed, with what was wrong with it
    Refused,      // the reader would not show it, and said why
    Failed,       // an error ended the read
};

struct ShowOutcome {
    Shown how = Shown::Picture;
    int16_t errorCode = 0;  // what ended a failed read
    bool failed() const { return how == Shown::Failed; }
    // True unless an error ended the read, as callers that only ask that test it.
    explicit operator bool() const { return !failed(); }
};

// Shows the picture in its screen mode and describes it in state.picture. Never waits.
// An error that the file's content or its disk raises while it is read ends the picture,
// not the program: the outcome is then Failed, statusText names the file and says what
// was wrong, and state.picture describes no picture (the screen is as the reader left
// it).
ShowOutcome ShowPicture(const std::string& fileName);
