// SPDX-License-Identifier: MIT
// One picture type through ShowPicture: the input is the picture file. The type is the
// extension the target was built for (QEL_FUZZ_EXTENSION, e.g. ".BMP").
#include <cstddef>
#include <cstdint>

#include "fuzz_machine.h"
#include "loading/show_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartMachine();
    std::string name = fuzzing::PutFile(std::string("FUZZ") + QEL_FUZZ_EXTENSION, data, size);
    fuzzing::RunProgramPart([](const std::string& file) { ShowPicture(file); }, name);
    return 0;
}
