// SPDX-License-Identifier: MIT
#include "platform/frontend.h"

#include "platform/pc/machine.h"
#include "platform/pc/machine_state.h"
#include "platform/platform.h"

namespace pc {

Frontend& Machine::frontend() {
    FrontendLink& link = state_->link;
    return link.current != nullptr ? *link.current : link.quiet;
}

void Machine::setFrontend(Frontend* frontend) {
    FrontendLink& link = state_->link;
    link.current = frontend;
    if (frontend == nullptr) {
        link.quiet = QuietFrontend{};
        frontend = &link.quiet;
    }
    frontend->machine_ = this;
}

// The frame and the text grid are read through the PC's parts, which work on the
// current machine.
void Machine::captureFrame(Frame& frame, bool withContent) {
    MachineScope capturing(*this);
    pc::captureFrame(frame, withContent);
}

std::vector<std::string> Machine::textGrid() {
    MachineScope reading(*this);
    return pc::textGrid();
}

Frontend& frontend() { return currentMachine().frontend(); }

void setFrontend(Frontend* frontend) { currentMachine().setFrontend(frontend); }

bool screenSeen() { return frontend().screenSeen(); }

FrontendScope::FrontendScope(Frontend& frontend)
    : machine_(&currentMachine()), previous_(machine_->state().link.current) {
    machine_->setFrontend(&frontend);
}

FrontendScope::~FrontendScope() { machine_->setFrontend(previous_); }

void noteFileRead() { machineState().link.fileRead = true; }

// Asking clears the flag: a second call with no read between gives false.
bool fileReadSincePoll() {
    bool& fileRead = machineState().link.fileRead;
    bool was = fileRead;
    fileRead = false;
    return was;
}

void QuietFrontend::poll(PollKind kind) {
    // Nobody will type: a program that waits for a key would wait for ever.
    constexpr int kWaitingForEver = 100000;
    if (machine().keyWaiting() || kind == PollKind::Busy) {
        emptyIdlePolls_ = 0;
        return;
    }
    if (kind == PollKind::Blocking || ++emptyIdlePolls_ >= kWaitingForEver) {
        emptyIdlePolls_ = 0;
        endProgram(3, "no key left to read");
    }
}

}  // namespace pc
