// SPDX-License-Identifier: MIT
// One emulated PC running DOS, as an object: made whole, switched on, and thrown away
// whole. The operations of platform.h and frontend.h act on the current machine: the
// one of the calling thread's innermost MachineScope, else the process's own. A
// front-end is handed its machine and works it through the members here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace pc {

struct MachineState;
class Machine;

// The disks of a machine as it sees them: its drives, its temporary folder and the
// short names it has given.
struct DisksOf {
    const Machine& machine;
};

class Machine {
public:
    // Just switched on: mode 0, an empty keyboard, the random generator at its start, the
    // quiet front-end; no file open, the default drives and temporary folder, no short
    // name given, no command tail.
    Machine();
    // The same, on the disks of another machine: a file keeps the short name that one
    // gave it, whatever the folder holds since.
    explicit Machine(DisksOf disks);
    // Files still open are dropped as failed work leaves them: the files they were to
    // replace stay as they were.
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    MachineState& state() { return *state_; }
    const MachineState& state() const { return *state_; }

    // The front-end that shows this machine from now on, which is handed the machine;
    // nullptr: the quiet one, afresh.
    void setFrontend(Frontend* frontend);
    Frontend& frontend();

    // What a front-end does with the machine: keys in, the screen out (as the functions
    // of the same names in frontend.h do for the current machine).
    void pushKey(Key key);
    bool keyWaiting() const;
    void captureFrame(Frame& frame, bool withContent = true);
    std::vector<std::string> textGrid();

    // The end of a run: every open file closed, or, for work cut short, abandoned (as
    // closeAllFiles and abandonAllFiles of platform.h do).
    void closeAllFiles();
    void abandonAllFiles();

private:
    friend struct ProcessMachine;
    explicit Machine(MachineState& state);  // on a state it does not own

    std::unique_ptr<MachineState> owned_;
    MachineState* state_;
};

Machine& currentMachine();

// Makes a machine the calling thread's current one until the scope ends.
class MachineScope {
public:
    explicit MachineScope(Machine& machine);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
};

}  // namespace pc
