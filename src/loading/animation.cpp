// SPDX-License-Identifier: MIT
#include "loading/animation.h"

#include "platform/platform.h"
#include "state/state.h"
#include "ui/screen_furniture.h"

namespace {

constexpr double kDay = 86400;
// Closer than this to its time a state is due: the clock's sums round.
constexpr double kCloseEnough = 1e-6;

// Seconds from now to a time of the clock, across midnight either way.
double SecondsUntil(double due) {
    double left = due - pc::secondsSinceMidnight();
    if (left < -kDay / 2) left += kDay;
    if (left > kDay / 2) left -= kDay;
    return left;
}

}  // namespace

int16_t PlayUntilKey(const ShowOutcome& shown) {
    Animation* playing = shown.animation.get();
    // Each state is due a wait after the one before, so that the time the drawing takes
    // does not slow the playing down; one far behind (the machine was busy) starts the
    // count again. A state is drawn when due, before the key is looked for, so that the
    // screen a key finds is the one of its time.
    double due = pc::secondsSinceMidnight() + (playing != nullptr ? playing->wait() : 0);
    for (;;) {
        if (int16_t key = GetKey(); key != 0) return key;
        if (playing == nullptr) continue;
        if (double left = SecondsUntil(due); left > kCloseEnough) {
            pc::pauseFor(left);
            if (SecondsUntil(due) > kCloseEnough) continue;  // a key ended the pause
        }
        if (!playing->step()) {
            if (ShowOutcome end = playing->ended(); end.message) {
                pc::beep();
                state.statusText = *end.message;
            }
            playing = nullptr;
            continue;
        }
        due = -SecondsUntil(due) > 1 ? pc::secondsSinceMidnight() + playing->wait() : due + playing->wait();
    }
}
