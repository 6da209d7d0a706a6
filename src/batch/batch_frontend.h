// SPDX-License-Identifier: MIT
// The front-end of a batch conversion. Nobody sits at it: pauses return at once, and a
// read that waits for a key gets Enter at once (it ends a "press any key" as well as a
// typed line). A poll that only looks for a key gets none, so that a reader checking for
// one between rows draws its whole picture; only a very long run of such polls, a
// program waiting for a key, gets Enter. A picture that keeps asking is stuck and is
// given up.
#pragma once

#include "platform/frontends/headless/headless.h"

namespace batch {

class BatchFrontend final : public pc::HeadlessFrontend {
public:
    void poll(pc::PollKind kind) override;
    // The machine is dropped once its file is written, its screen never shown.
    bool screenSeen() const override { return false; }

    // Set by a run that converts in its own process: why the conversion must end now
    // (a signal that stops the run at once, or the time limit), or null.
    static inline const char* (*stopReason)() = nullptr;

    static constexpr int kIdlePollsOfAWait = 100000;
    static constexpr int kMostKeys = 1000;

private:
    int idlePolls_ = 0;
    int keysHanded_ = 0;
};

}  // namespace batch
