// SPDX-License-Identifier: MIT
#include "platform/frontend.h"

#include "platform/platform.h"

namespace pc {
namespace {

// Keeps the one front-end in use, falling back to a built-in quiet one that setFrontend(nullptr)
// puts back to its starting state, and a mark that file reads set and each query clears.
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
    if (kind == PollKind::Blocking && !keyWaiting()) endProgram(3, "no key left to read");
}

}  // namespace pc
