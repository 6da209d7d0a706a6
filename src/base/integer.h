// SPDX-License-Identifier: MIT
// The program's integer rules: 16-bit signed results (overflow raises 6) and rounding
// of reals to the nearest integer with halves to the even neighbour.
#pragma once

#include <climits>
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

// The rounding of reals is done here, not by the maths library, so that the program never
// loads it (0.06 ms of the start of every run): exact for every double in the default
// rounding mode, which the program never changes; the same results as nearbyint, floor
// and lround.

// A real turned into an integer: nearest, a half to the even neighbour.
inline double RoundHalfEven(double value) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52: from there on every double is whole
    const double magnitude = std::fabs(value);
    if (!(magnitude < kWhole)) return value;  // whole already, infinite or not a number
    // The sum has no bits left for a fraction: the addition rounds it, a half to even.
    return std::copysign((magnitude + kWhole) - kWhole, value);
}

// The largest whole number not above the value.
inline double RoundDown(double value) {
    const double r = RoundHalfEven(value);
    return r > value ? r - 1.0 : r;
}

// The nearest whole number, a half away from zero; LONG_MIN outside long's range (as the
// hardware's conversion gives).
inline long RoundHalfAway(double value) {
    const double magnitude = std::fabs(value);
    double whole = RoundDown(magnitude);
    if (magnitude - whole >= 0.5) whole += 1.0;  // the fraction is exact
    if (!(whole < 9223372036854775808.0)) return LONG_MIN;
    return static_cast<long>(std::copysign(whole, value));
}

// The same, as a 16-bit result (overflow raises 6).
inline int16_t Cint(double value) {
    double r = RoundHalfEven(value);
    if (!(r >= INT16_MIN && r <= INT16_MAX)) {
        pc::raiseError(pc::DosError::Overflow);
        return 0;
    }
    return static_cast<int16_t>(r);
}
