// SPDX-License-Identifier: MIT
// A picture that moves while it is viewed: the frames of an animation, a palette that
// cycles. The reader draws the first state and hands the rest over in its outcome; only
// a view plays it, so that a save, the batch and a thumbnail keep the first state.
#pragma once

#include <cstdint>

#include "loading/reader_outcome.h"

class Animation {
public:
    virtual ~Animation() = default;
    // Seconds from the state on the screen to the next.
    virtual double wait() const = 0;
    // Puts the next state on the screen. False when there is none: the screen keeps the
    // last, and ended() says what in the file stopped it, if anything did.
    virtual bool step() = 0;
    virtual ShowOutcome ended() const { return {}; }
};

// Waits for a key (GetKey's code) while the picture of the outcome plays, if it moves:
// each state for its time, in pauses that a key ends. A fault that stops the playing
// beeps and goes to the status line; the picture stays until the key.
int16_t PlayUntilKey(const ShowOutcome& shown);
