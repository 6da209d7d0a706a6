// SPDX-License-Identifier: MIT
// The run of the program on a front-end, from its entry to its exit status.
#pragma once

#include <string>

#include "platform/frontend.h"

namespace pc {

// The program's entry: the host entry hands it over, so that the platform never names
// the program.
using ProgramEntry = void (*)();

// How a run of the program ended: its exit status, and what to tell the user of it (empty
// for a normal end).
struct ProgramOutcome {
    int status = 0;
    std::string message;
};

// Runs the entry on the machine, the current one meanwhile, shown on the front-end until
// the program ends; then closes the machine's files (those still being written when it
// was cut short are abandoned), writes its final screen to screenshot when one is named
// and lets the front-end go.
ProgramOutcome runProgramToEnd(Machine& machine, Frontend& frontend, ProgramEntry entry, const std::string& screenshot);
// The same, then standard error is told what ended the program. The exit status.
int runProgram(Machine& machine, Frontend& frontend, ProgramEntry entry, const std::string& screenshot);

}  // namespace pc
