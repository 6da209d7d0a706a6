// SPDX-License-Identifier: MIT
#include "base/integer.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The program's own rounding gives the maths library's results to the bit (the sign of
// a zero included), for the edges of each rule and for doubles of every size.
TEST(Rounding, SameAsTheMathsLibraryForEveryKindOfDouble) {
    std::vector<double> values = {0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.49999999999999994,
                                  0.5000000000000001,
                                  1.0 - DBL_EPSILON / 2,
                                  4503599627370495.5,
                                  4503599627370496.0,
                                  4503599627370497.0,
                                  9007199254740993.0,
                                  9.2e18,
                                  1e300,
                                  DBL_MIN,
                                  DBL_TRUE_MIN,
                                  DBL_MAX,
                                  INFINITY};
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern, which covers every exponent; and small reals with fractions.
        values.push_back(std::bit_cast<double>(random()));
        values.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / 64.0);
    }
    for (size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
    for (double v : values) {
        if (std::isnan(v)) continue;
        EXPECT_EQ(std::bit_cast<uint64_t>(RoundHalfEven(v)), std::bit_cast<uint64_t>(std::nearbyint(v))) << v;
        EXPECT_EQ(std::bit_cast<uint64_t>(RoundDown(v)), std::bit_cast<uint64_t>(std::floor(v))) << v;
        if (std::fabs(v) < 9.2e18) {
            EXPECT_EQ(RoundHalfAway(v), std::lround(v)) << v;
        }
    }
    EXPECT_TRUE(std::isnan(RoundHalfEven(NAN)));
    EXPECT_TRUE(std::isnan(RoundDown(NAN)));
}

}  // namespace
