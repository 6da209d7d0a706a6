// SPDX-License-Identifier: MIT
// The decoder of the BMP variants on its own, from memory: every header, depth and run
// the input makes up, without the screen's cost in each run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_machine.h"
#include "loading/bmp_variants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartMachine();  // a refused size is reported on the text screen
    BmpDecoded d = DecodeBmpVariant(std::vector<uint8_t>(data, data + size));
    size_t want = static_cast<size_t>(d.width) * d.height * (d.indexed ? 1 : 4);
    if (d.outcome == BmpOutcome::Whole || d.outcome == BmpOutcome::Incomplete) {
        if (d.width > 0 && d.pixels.size() != want) __builtin_trap();
    }
    return 0;
}
