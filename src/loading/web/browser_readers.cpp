// SPDX-License-Identifier: MIT
// PNG, GIF and JPEG in the web build: the browser decodes them (its own decoders, as
// the page shows any picture) into RGBA, which goes to the same placement as natively.
// What the browser refuses is named as the native readers name it: no mark of the type,
// a file that ends early, or bad data.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "loading/gif_reader.h"
#include "loading/indexed_picture.h"
#include "loading/jpeg_reader.h"
#include "loading/png_reader.h"

// Decodes the bytes; on success *rgba is a malloc'd width * height * 4 buffer and the
// result 0. Else 1 and the browser's reason in message (at most size bytes, with its 0).
// Only the runtime's own functions: the build checks that each one called here is there.
EM_ASYNC_JS(int, qel_web_decode,
            (const uint8_t* bytes, int count, int* width, int* height, uint8_t** rgba, char* message, int size), {
                const result = await Module.qel.decode(HEAPU8.slice(bytes, bytes + count));
                const out = result.error ? 0 : _malloc(result.width * result.height * 4);
                if (!out) {
                    stringToUTF8(result.error || "not enough memory", message, size);
                    return 1;
                }
                HEAPU8.set(result.rgba, out);
                HEAP32[width >> 2] = result.width;
                HEAP32[height >> 2] = result.height;
                HEAPU32[rgba >> 2] = out;
                return 0;
            });

namespace {

enum class Kind { Png, Gif, Jpeg };

struct KindInfo {
    const char* name;
    const char* mark;
    size_t markBytes;
};

const KindInfo& InfoOf(Kind kind) {
    static const KindInfo png{"PNG", "\x89PNG\r\n\x1a\n", 8};
    static const KindInfo gif{"GIF", "GIF", 3};
    static const KindInfo jpeg{"JPEG", "\xff\xd8\xff", 3};
    return kind == Kind::Png ? png : kind == Kind::Gif ? gif : jpeg;
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Whether the file stops before its end mark: the PNG's chunks walked to IEND, the
// GIF's trailer byte, the JPEG's end-of-image marker.
bool EndsEarly(Kind kind, std::span<const uint8_t> bytes) {
    switch (kind) {
        case Kind::Png: {
            size_t at = 8;
            while (at + 8 <= bytes.size()) {
                const uint64_t length = BigEndian32(bytes.data() + at);
                const bool end = std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0;
                if (length + 12 > bytes.size() - at) return true;
                if (end) return false;
                at += static_cast<size_t>(length) + 12;
            }
            return true;
        }
        case Kind::Gif: return bytes.back() != 0x3B;
        case Kind::Jpeg: return bytes.size() < 4 || bytes[bytes.size() - 2] != 0xFF || bytes[bytes.size() - 1] != 0xD9;
    }
    return false;
}

ShowOutcome ReadBrowserPicture(const std::string& fileName, Kind kind) {
    const KindInfo& info = InfoOf(kind);
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    if (bytes.size() < info.markBytes || std::memcmp(bytes.data(), info.mark, info.markBytes) != 0) {
        return UnreadablePicture(std::string("ERROR: Not a ") + info.name + " file");
    }
    int width = 0, height = 0;
    uint8_t* rgba = nullptr;
    char message[160] = {};
    if (qel_web_decode(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &rgba, message, sizeof message) !=
        0) {
        if (EndsEarly(kind, bytes)) return UnreadablePicture(std::string("ERROR: ") + info.name + " file ends early");
        return UnreadablePicture(std::string("ERROR: Bad ") + info.name + " file - " + message);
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

ShowOutcome ReadPngPicture(const std::string& fileName) { return ReadBrowserPicture(fileName, Kind::Png); }
ShowOutcome ReadGifPicture(const std::string& fileName) { return ReadBrowserPicture(fileName, Kind::Gif); }
ShowOutcome ReadJpegPicture(const std::string& fileName) { return ReadBrowserPicture(fileName, Kind::Jpeg); }

// A PNG inside another file (an icon's): the browser's decoder, into RGBA, which gives
// the picture whole (nothing to shrink on load).
PngDecoded DecodePngBytes(std::span<const uint8_t> bytes, ShrinkingPicture*) {
    PngDecoded d;
    const KindInfo& info = InfoOf(Kind::Png);
    if (bytes.size() < info.markBytes || std::memcmp(bytes.data(), info.mark, info.markBytes) != 0) return d;
    int width = 0, height = 0;
    uint8_t* rgba = nullptr;
    char message[160] = {};
    if (qel_web_decode(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &rgba, message, sizeof message) !=
        0) {
        d.outcome = PngOutcome::Bad;
        d.endReached = EndsEarly(Kind::Png, bytes);
        d.message = d.endReached ? "file ends early" : message;
        return d;
    }
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(width, height, 4, d.refusal);
    if (pictureBytes) d.pixels.assign(rgba, rgba + *pictureBytes);
    std::free(rgba);
    if (!pictureBytes) {
        d.outcome = PngOutcome::BadSize;
        return d;
    }
    d.outcome = PngOutcome::Whole;
    d.width = width, d.height = height;
    return d;
}
