// SPDX-License-Identifier: MIT
// The free-format number reader of text files: every number of the input, to the end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_machine.h"
#include "platform/platform.h"

namespace {

void ReadAllNumbers(const std::string& name) {
    pc::FileNumber file = pc::openInput(name);
    if (file == 0) return;
    // Each number read moves on, so the loop ends with the file.
    while (!pc::endOfFile(file)) pc::readNumber(file);
    pc::closeFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartMachine();
    fuzzing::RunProgramPart(ReadAllNumbers, fuzzing::PutFile("NUMBERS.ALB", data, size));
    return 0;
}
