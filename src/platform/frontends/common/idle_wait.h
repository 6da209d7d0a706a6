// SPDX-License-Identifier: MIT
// How long an idle poll that finds no key may wait for one. A waiting program changes
// its screen only when its clock shows a new second, so an unchanged screen lets the
// front-end sleep until then; a screen that changed since the last idle poll (a
// frame in changing colours, a menu being drawn) gets only a short wait, so that a
// program showing its progress is not held up.
#pragma once

#include "platform/frontend.h"

namespace pc {

class IdleWait {
public:
    // The wait in milliseconds for an idle poll that sees this screen at this local
    // time (seconds, see Frontend::localSeconds).
    int milliseconds(const Frame& screen, double localSeconds);

    static constexpr int kShortMs = 25;
    // Past the next whole second, so that the program reads the new time.
    static constexpr int kPastTheSecondMs = 2;

private:
    Frame last_;
    bool seen_ = false;
};

}  // namespace pc
