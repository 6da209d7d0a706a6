// SPDX-License-Identifier: MIT
#include "batch/batch_frontend.h"

#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace batch {

void BatchFrontend::poll(pc::PollKind kind) {
    if (stopReason != nullptr) {
        if (const char* why = stopReason()) pc::endProgram(1, why);
    }
    // A Busy poll or a key still waiting restarts the count, so only unbroken Idle polls add up.
    if (kind == pc::PollKind::Busy || machine().keyWaiting()) {
        idlePolls_ = 0;
        return;
    }
    // The 100000th Idle poll in a row falls through to Enter; a kind neither Busy nor Idle does at
    // once.
    if (kind == pc::PollKind::Idle && ++idlePolls_ < kIdlePollsOfAWait) return;
    idlePolls_ = 0;
    // The total is never reset: the 1001st key ends the program instead.
    if (++keysHanded_ > kMostKeys) pc::endProgram(1, "it keeps waiting for keys");
    machine().pushKey({'\r', 28});
}

}  // namespace batch
