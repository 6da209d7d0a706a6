// SPDX-License-Identifier: MIT
#include "platform/frontends/common/host_clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace pc {

// timegm reads the broken-down local time as if it were UTC, so the zone's offset ends up in the
// count itself.
double hostLocalSeconds() {
    using namespace std::chrono;
    auto since = system_clock::now().time_since_epoch();
    auto whole = duration_cast<seconds>(since);
    std::time_t t = static_cast<std::time_t>(whole.count());
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<double>(timegm(&local)) + duration<double>(since - whole).count();
}

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int millisecondsUntil(double deadline, double now) {
    // Rounding up turns 0.2 ms into 1, so a wait does not end before its deadline.
    double ms = std::ceil((deadline - now) * 1000.0);
    if (ms < 0) return 0;
    // Capped before the cast, which is undefined beyond int's range.
    return ms > 1e6 ? 1000000 : static_cast<int>(ms);
}

}  // namespace pc
