// SPDX-License-Identifier: MIT
#include "platform/frontend.h"

#include "platform/platform.h"

namespace pc {
namespace {

QuietFrontend quiet;
Frontend* current = nullptr;
bool fileRead = false;

}  // namespace

Frontend& frontend() { return current != nullptr ? *current : quiet; }

void setFrontend(Frontend* frontend) {
    current = frontend;
    if (frontend == nullptr) quiet = QuietFrontend{};
}

void noteFileRead() { fileRead = true; }

bool fileReadSincePoll() {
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
    if (kind == PollKind::Blocking || ++emptyIdlePolls_ >= kWaitingForEver) {
        emptyIdlePolls_ = 0;
        endProgram(3, "no key left to read");
    }
}

}  // namespace pc
