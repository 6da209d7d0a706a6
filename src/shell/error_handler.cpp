// SPDX-License-Identifier: MIT
#include "shell/error_handler.h"

#include "platform/platform.h"
#include "shell/integer.h"
#include "shell/state.h"
#include "ui/screen_furniture.h"

void HandleError(int code) {
    state.lastError = Checked16(code);
    std::string message = "Error number" + pc::numberText(code);
    pc::beep();
    if (code == 75) {
        ShowMessageBox("FILE ACCESS ERROR", message, 14);
        pc::waitCharacter();
        return;  // the failed step has no effect; its caller goes on
    }
    ShowMessageBox("SYSTEM ERROR", message, 4);
    // A failure is never reported as success: status 1 and a line for the caller.
    pc::endProgram(1, "SYSTEM ERROR: " + message + " (" + pc::errorDescription(code) + ")");
}
