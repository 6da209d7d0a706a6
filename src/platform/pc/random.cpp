// SPDX-License-Identifier: MIT
// One generator of fractions, the same sequence on every run.
#include "platform/pc/machine_state.h"
#include "platform/platform.h"

namespace pc {
namespace {

// splitmix64: a counter passed through a strong mixer; portable and fast.
uint64_t next() {
    uint64_t& state = machineState().random;
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

// The top 53 bits make a double in [0, 1) exactly.
double randomFraction() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

}  // namespace pc
