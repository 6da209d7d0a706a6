// SPDX-License-Identifier: MIT
#include "platform/pc/machine.h"

#include <cstdlib>
#include <new>

#include "platform/pc/dac.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/mode_table.h"
#include "platform/platform.h"

namespace pc {

constinit thread_local MachineState* scopedState = nullptr;

namespace {

constinit thread_local Machine* scopedMachine = nullptr;

// Every part starts as power-on leaves it, in mode 0 (a blank text screen, the cursor
// home, no window) but for the palette, which is the mode's: zeroing the whole first, or
// a mode switch, would only pass over the video memory again.
void SwitchOn(Machine& machine) {
    MachineScope poweringOn(machine);
    loadDefaultPalette(machine.state().mode);
    machine.setFrontend(nullptr);
}

}  // namespace

// The machine of the code that makes none of its own (the program run from main), on a
// state of static storage, so that finding the current state never needs a call.
MachineState processMachineState;

struct ProcessMachine {
    Machine machine{processMachineState};
};

namespace {

ProcessMachine processMachine;

}  // namespace

void* MachineState::operator new(size_t size) {
    void* state = std::calloc(1, size);
    if (state == nullptr) throw std::bad_alloc();
    return state;
}

void MachineState::operator delete(void* state) noexcept { std::free(state); }

Machine::Machine(MachineState& state) : state_(&state) { SwitchOn(*this); }

Machine::Machine() : owned_(new MachineState), state_(owned_.get()) { SwitchOn(*this); }

Machine::Machine(DisksOf disks) : Machine() {
    const dos::DosState& from = disks.machine.state().dos;
    state_->dos.drives = from.drives;
    state_->dos.givenNames = from.givenNames;
}

Machine::~Machine() { abandonAllFiles(); }

// The DOS layer's files are the current machine's.
void Machine::closeAllFiles() {
    MachineScope closing(*this);
    pc::closeAllFiles();
}

void Machine::abandonAllFiles() {
    MachineScope abandoning(*this);
    pc::abandonAllFiles();
}

Machine& currentMachine() { return scopedMachine != nullptr ? *scopedMachine : processMachine.machine; }

MachineScope::MachineScope(Machine& machine) : previous_(scopedMachine) {
    scopedMachine = &machine;
    scopedState = &machine.state();
}

MachineScope::~MachineScope() {
    scopedMachine = previous_;
    scopedState = previous_ != nullptr ? &previous_->state() : nullptr;
}

namespace dos {
DosState& dosState() { return machineState().dos; }
}  // namespace dos

}  // namespace pc
