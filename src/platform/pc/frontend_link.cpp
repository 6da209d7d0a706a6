// SPDX-License-Identifier: MIT
#include "platform/frontend.h"

#include "platform/pc/machine_state.h"
#include "platform/platform.h"

namespace pc {
// Hands out the installed front end, or a built-in quiet one that ends the program once it can
// only wait for a key.
Frontend& frontend() {
    FrontendLink& link = machineState().link;
    return link.current != nullptr ? *link.current : link.quiet;
}

void setFrontend(Frontend* frontend) {
    FrontendLink& link = machineState().link;
    link.current = frontend;
    // A fresh fallback, so idle polls counted during earlier use are not carried over.
    if (frontend == nullptr) link.quiet = QuietFrontend{};
}

FrontendScope::FrontendScope(Frontend& frontend) : link_(&machineState().link), previous_(link_->current) {
    setFrontend(&frontend);
}

// Restores what construction found, so nested scopes must end in reverse order.
FrontendScope::~FrontendScope() {
    link_->current = previous_;
    if (previous_ == nullptr) link_->quiet = QuietFrontend{};
}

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
    if (keyWaiting() || kind == PollKind::Busy) {
        emptyIdlePolls_ = 0;
        return;
    }
    // Blocking ends at once, idle polling on the 100000th empty poll in a row.
    if (kind == PollKind::Blocking || ++emptyIdlePolls_ >= kWaitingForEver) {
        emptyIdlePolls_ = 0;
        endProgram(3, "no key left to read");
    }
}

}  // namespace pc
