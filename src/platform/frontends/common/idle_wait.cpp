// SPDX-License-Identifier: MIT
#include "platform/frontends/common/idle_wait.h"
#include "base/integer.h"

#include <cmath>

namespace pc {

int IdleWait::milliseconds(const Frame& screen, double localSeconds) {
    // The first poll counts as a change, since last_ holds no screen yet.
    bool changed = !seen_ || !(screen == last_);
    if (changed) {
        last_ = screen;
        seen_ = true;
        return kShortMs;
    }
    double fraction = localSeconds - RoundDown(localSeconds);
    if (!(fraction >= 0 && fraction < 1)) return kShortMs;  // NaN or a clock far out
    // At a fraction of 0.25 this is 750 + 2 = 752 ms.
    return static_cast<int>(std::ceil((1 - fraction) * 1000)) + kPastTheSecondMs;
}

}  // namespace pc
