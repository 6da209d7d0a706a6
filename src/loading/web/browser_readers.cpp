// SPDX-License-Identifier: MIT
// PNG, GIF and JPEG in the web build: the browser decodes them (its own decoders, as
// the page shows any picture) into RGBA, which goes to the same placement as natively.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "loading/gif_reader.h"
#include "loading/indexed_picture.h"
#include "loading/jpeg_reader.h"
#include "loading/png_reader.h"

// Decodes the bytes; on success *rgba is a malloc'd width * height * 4 buffer. A message
// (malloc'd) on failure, else null.
EM_ASYNC_JS(char*, qel_web_decode, (const uint8_t* bytes, int count, int* width, int* height, uint8_t** rgba), {
    const result = await Module.qel.decode(HEAPU8.slice(bytes, bytes + count));
    if (result.error) return stringToNewUTF8(result.error);
    const size = result.width * result.height * 4;
    const out = _malloc(size);
    if (!out) return stringToNewUTF8("not enough memory");
    HEAPU8.set(result.rgba, out);
    HEAP32[width >> 2] = result.width;
    HEAP32[height >> 2] = result.height;
    HEAPU32[rgba >> 2] = out;
    return 0;
});

namespace {

ShowOutcome ReadBrowserPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    int width = 0, height = 0;
    uint8_t* rgba = nullptr;
    char* message = qel_web_decode(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &rgba);
    if (message != nullptr) {
        outcome = UnreadablePicture("ERROR: " + std::string(message));
        std::free(message);
        return outcome;
    }
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(width, height, 4, outcome);
    std::vector<uint8_t> pixels;
    if (pictureBytes) pixels.assign(rgba, rgba + *pictureBytes);
    std::free(rgba);
    if (!pictureBytes) return outcome;
    IndexedPicture picture;
    if (!IndexedFromRgba(width, height, pixels, picture, outcome)) return outcome;
    return ShowIndexedPicture(picture);
}

}  // namespace

ShowOutcome ReadPngPicture(const std::string& fileName) { return ReadBrowserPicture(fileName); }
ShowOutcome ReadGifPicture(const std::string& fileName) { return ReadBrowserPicture(fileName); }
ShowOutcome ReadJpegPicture(const std::string& fileName) { return ReadBrowserPicture(fileName); }
