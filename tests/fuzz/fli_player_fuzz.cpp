// SPDX-License-Identifier: MIT
// An FLI or FLC file through ShowPicture, then played as a view plays it: every frame,
// chunk, line and run the input makes up, round past the first again.
#include <cstddef>
#include <cstdint>

#include "fuzz_machine.h"
#include "loading/animation.h"
#include "loading/show_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartMachine();
    std::string name = fuzzing::PutFile("FUZZ.FLI", data, size);
    fuzzing::RunProgramPart(
        [](const std::string& file) {
            ShowOutcome shown = ShowPicture(file);
            if (!shown.animation) return;
            // A bound on the steps, as a file can count 65535 frames.
            for (int i = 0; i < 200 && shown.animation->step(); ++i) {
                if (!(shown.animation->wait() >= 0)) __builtin_trap();
            }
        },
        name);
    return 0;
}
