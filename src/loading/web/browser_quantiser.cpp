// SPDX-License-Identifier: MIT
// More than 256 colours in the web build: the page's quantiser (dithered), in place of
// the native library.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "loading/quantiser.h"

// Fills indices (width * height) and palette (3 bytes an entry); the entries used, 0 on
// failure.
EM_JS(int, qel_web_quantise, (const uint8_t* rgba, int width, int height, uint8_t* indices, uint8_t* palette), {
    const result = Module.qel.quantise(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
    if (!result) return 0;
    HEAPU8.set(result.indices, indices);
    HEAPU8.set(result.palette, palette);
    return result.palette.length / 3;
});

bool QuantisedRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture) {
    picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    uint8_t palette[256 * 3];
    int count = qel_web_quantise(rgba.data(), width, height, picture.pixels.data(), palette);
    if (count <= 0 || count > 256) return false;
    picture.palette.clear();
    for (int i = 0; i < count; ++i) picture.palette.push_back({palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]});
    return true;
}

// The page quantises on the main thread of its worker.
void SetQuantiserThreads(int) {}
