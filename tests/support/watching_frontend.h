// SPDX-License-Identifier: MIT
// The quiet machine with a hook at every poll (to look at the screen while the program
// works or waits, and to type the next key) and a count of the beeps.
#pragma once

#include <functional>

#include "platform/frontend.h"

namespace testing_support {

class WatchingFrontend : public pc::QuietFrontend {
public:
    void poll(pc::PollKind kind) override {
        ++polls;
        if (onPoll) onPoll(polls);
        pc::QuietFrontend::poll(kind);
    }
    void beep() override { ++beeps; }
    std::function<void(int)> onPoll;
    int polls = 0;
    int beeps = 0;
};

}  // namespace testing_support
