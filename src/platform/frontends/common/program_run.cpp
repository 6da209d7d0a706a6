// SPDX-License-Identifier: MIT
#include "platform/frontends/common/program_run.h"

#include <exception>
#include <cstdio>

#include "base/errors.h"
#include "base/text.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/pc/machine.h"

namespace pc {
namespace {

struct Outcome {
    int status = 0;
    std::string message;   // for standard error, once the front-end has let the screen go
    bool cutShort = true;  // ended in the middle of whatever it was doing
};

Outcome run(ProgramEntry entry) {
    try {
        entry();
        return {0, {}, false};
    } catch (const ProgramEnd& end) {
        return {end.status, end.message};
    } catch (const std::exception& e) {
        return {1, EscapeControls(e.what())};
    } catch (...) {
        return {1, "unexpected failure"};
    }
}

}  // namespace

ProgramOutcome runProgramToEnd(Machine& machine, Frontend& frontend, ProgramEntry entry,
                               const std::string& screenshot) {
    // The program's procedures work on the current machine.
    MachineScope running(machine);
    machine.setFrontend(&frontend);
    auto [status, message, cutShort] = run(entry);
    try {
        // A file still being written when the program was cut short is not whole.
        if (cutShort) {
            machine.abandonAllFiles();
        } else {
            machine.closeAllFiles();
        }
    } catch (const ProgramEnd&) {
        // Closing is best effort at the end; the program's status stands.
    }
    if (!screenshot.empty() && !writeScreenPng(machine, screenshot)) {
        if (status == 0) status = 1;
        if (!message.empty()) message += "\nqel: ";
        message += "cannot write the screenshot " + EscapeControls(screenshot);
    }
    frontend.finish(status);
    machine.setFrontend(nullptr);
    return {status, message};
}

int runProgram(Machine& machine, Frontend& frontend, ProgramEntry entry, const std::string& screenshot) {
    ProgramOutcome outcome = runProgramToEnd(machine, frontend, entry, screenshot);
    // After finish, so that a terminal shows it below the last screen.
    if (!outcome.message.empty()) std::fprintf(stderr, "qel: %s\n", outcome.message.c_str());
    return outcome.status;
}

}  // namespace pc
