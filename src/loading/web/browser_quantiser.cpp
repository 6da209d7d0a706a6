// SPDX-License-Identifier: MIT
// More than 256 colours in the web build: qel's own dithering quantiser, in place of the
// native library.
#include "loading/dither_quantiser.h"
#include "loading/quantiser.h"

bool QuantisedRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture) {
    return DitheredRgba(width, height, rgba, picture);
}

// The page quantises on the thread of its program.
void SetQuantiserThreads(int) {}
