// SPDX-License-Identifier: MIT
#include "loading/bld_reader.h"

#include <algorithm>
#include <array>

#include "loading/last_dot_position.h"
#include "loading/screen_image.h"
#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "state/error_handler.h"
#include "state/state.h"

namespace {

constexpr int kPltHeaderSize = 7;
// Entry 255 keeps the default palette's black.
constexpr int kPltEntries = 255;

// The PLT file's entries into the working palette and the hardware's.
void ReadPalette(const std::string& paletteName) {
    PictureState& pic = state.picture;
    pic.paletteScale = 0;
    pc::FileNumber file = pc::openRead(paletteName);
    if (file == 0) return;  // the open failed and was reported
    pc::seekFile(file, kPltHeaderSize);
    std::array<uint8_t, 3 * kPltEntries> triples{};
    int32_t got = pc::readBytes(file, triples.data(), static_cast<int32_t>(triples.size()));
    pc::closeFile(file);
    // The read that meets the end still stores its zero-filled entry.
    int entries = got == static_cast<int32_t>(triples.size()) ? kPltEntries : got / 3 + 1;

    for (int i = 0; i < entries; ++i) {
        const auto at = static_cast<size_t>(i);
        int16_t red = triples[3 * at], green = triples[3 * at + 1], blue = triples[3 * at + 2];
        pic.paletteRed[at] = red;
        pic.paletteGreen[at] = green;
        pic.paletteBlue[at] = blue;
        pic.paletteScale = std::max({pic.paletteScale, red, green, blue});
        pc::setPaletteEntry(i, blue * 65536L + green * 256L + red);  // above 63: error 5
    }
}

}  // namespace

ShowOutcome ReadBldPicture(const std::string& fileName) {
    StartPicture(pc::ScreenMode::Vga320x200x256);
    SetPictureLimits(pc::ScreenMode::Vga320x200x256);
    LoadScreenImage(fileName, pc::kVgaSegment);

    std::string paletteName = fileName.substr(0, static_cast<size_t>(LastDotPosition(fileName))) + "PLT";
    try {
        ReadPalette(paletteName);
    } catch (FileFailure& failure) {
        failure.file = paletteName;  // the picture was whole; its palette is what failed
        throw;
    }
    return {};
}
