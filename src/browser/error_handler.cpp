// SPDX-License-Identifier: MIT
#include "browser/error_handler.h"

#include <string>

#include "base/integer.h"
#include "base/text.h"
#include "platform/platform.h"
#include "state/error_handler.h"
#include "state/state.h"
#include "ui/screen_furniture.h"

void HandleError(int code) {
    state.lastError = Checked16(code);
    std::string message = "Error number" + pc::numberText(code);
    // A file of C:\TMP that cannot be written (a full RAM disk) is named: the number
    // alone would not say which of the program's own files ended the run.
    std::string ownFile = pc::takeFailedOwnFile(code);
    pc::beep();
    if (code == pc::DosError::PathFileAccessError) {
        ShowMessageBox("FILE ACCESS ERROR", message, pc::TextColour::Yellow);
        pc::waitCharacter();
        NotePassedError(code);
        return;  // the failed step has no effect; its caller goes on
    }
    // The command that works on the user's file says what was wrong on the status line.
    if (WorkingOnUserFile()) throw FileFailure{code, {}};
    std::string where = ownFile.empty() ? std::string() : ": " + ownFile;
    ShowMessageBox("SYSTEM ERROR", message + where, pc::TextColour::Red);
    // A failure is never reported as success: status 1 and a line for the caller.
    pc::endProgram(1, "SYSTEM ERROR: " + message + " (" + pc::errorDescription(code) + ")" + EscapeControls(where));
}
