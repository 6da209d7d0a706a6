// SPDX-License-Identifier: MIT
// The listing half of the directory loader: the input is the listing file, read with an
// empty path (so the "Directory" line is taken over too) and the mask on and off.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "fuzz_machine.h"
#include "loading/picture_types.h"
#include "state/state.h"
#include "ui/directory_loader.h"

namespace {

void ReadListing(const std::string& name) {
    for (int16_t mask : std::initializer_list<int16_t>{1, 0}) {
        state.fileMaskOn = mask;
        state.fileMask = MaskedExtensions();
        std::string path;
        ReadDirectoryListing(name, path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartMachine();
    fuzzing::RunProgramPart(ReadListing, fuzzing::PutFile("LISTING.TXT", data, size));
    return 0;
}
