// SPDX-License-Identifier: MIT
// The host's clocks as the front-ends need them.
#pragma once

namespace pc {

// The host's local time counted like UTC (see Frontend::localSeconds).
double hostLocalSeconds();
// Seconds of a clock that never jumps, for waits and frame pacing.
double monotonicSeconds();
// Whole milliseconds from now to a deadline of monotonicSeconds(), at least 0, rounded up.
int millisecondsUntil(double deadline, double now);

}  // namespace pc
