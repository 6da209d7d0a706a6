// SPDX-License-Identifier: MIT
// The LBM decoder on its own, from memory: every chunk, header, plane count and run the
// input makes up, without the screen's cost in each run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_machine.h"
#include "loading/lbm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartMachine();  // a refused size is reported on the text screen
    LbmDecoded d = DecodeLbm(std::vector<uint8_t>(data, data + size));
    if (d.outcome == LbmOutcome::Whole || d.outcome == LbmOutcome::Incomplete) {
        size_t want = static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * (d.indexed ? 1 : 4);
        if (d.pixels.size() != want || d.palette.size() > 256) __builtin_trap();
    }
    return 0;
}
