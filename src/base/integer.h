// SPDX-License-Identifier: MIT
// The program's integer rules: 16-bit signed results (overflow raises 6) and rounding
// of reals to the nearest integer with halves to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/errors.h"

// A result that must fit a signed 16-bit integer; outside the range raises 6 (and,
// should the handler ever resume, gives 0).
inline int16_t Checked16(long long value) {
    if (value < INT16_MIN || value > INT16_MAX) {
        pc::raiseError(pc::DosError::Overflow);
        return 0;
    }
    return static_cast<int16_t>(value);
}

// A real turned into an integer: nearest, a half to the even neighbour.
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

// The same, as a 16-bit result (overflow raises 6).
inline int16_t Cint(double value) {
    double r = RoundHalfEven(value);
    if (!(r >= INT16_MIN && r <= INT16_MAX)) {
        pc::raiseError(pc::DosError::Overflow);
        return 0;
    }
    return static_cast<int16_t>(r);
}
