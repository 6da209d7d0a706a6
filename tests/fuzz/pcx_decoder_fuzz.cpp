// SPDX-License-Identifier: MIT
// The PCX decoder of several planes and depths on its own: the input is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "loading/pcx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    PcxPicture picture;
    if (DecodePcx(bytes, picture) != PcxDecodeResult::BadHeader) {
        size_t pixelBytes = picture.trueColour ? 4 : 1;
        if (picture.pixels.size() != pixelBytes * size_t(picture.width) * size_t(picture.height)) __builtin_trap();
        if (!picture.trueColour && picture.palette.size() > 256) __builtin_trap();
    }
    return 0;
}
