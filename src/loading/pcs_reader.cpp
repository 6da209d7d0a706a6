// SPDX-License-Identifier: MIT
#include "loading/pcs_reader.h"

#include <vector>

#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr int kRowBytes = 80;
constexpr int kRows = 350;
constexpr int kPlaneBytes = kRowBytes * kRows;

}  // namespace

ShowOutcome ReadPcsPicture(const std::string& fileName) {
    PictureState& pic = state.picture;
    StartPicture(pc::ScreenMode::Ega640x350x16);
    SetPictureLimits(pc::ScreenMode::Ega640x350x16);
    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return {};  // the open failed and was reported
    if (pc::fileLength(file) == 0) {
        // No pixels to show, and none to save: the picture rectangle is left empty.
        pic.maxX = pic.maxY = -1;
        pc::beep();
        pc::closeFile(file);
        return Refused("ERROR: File is zero bytes long ?");
    }
    // Planes in file order: colour values 8, 4, 2, 1. A short file leaves the rest clear.
    std::vector<uint8_t> plane(kPlaneBytes);
    for (int mask = 8; mask >= 1; mask /= 2) {
        pc::outPort(0x3C4, 2);  // sequencer register 2, the map mask: bits 0-3 enable planes 0-3
        pc::outPort(0x3C5, static_cast<uint8_t>(mask));
        pc::readBytes(file, plane.data(), kPlaneBytes);
        for (uint32_t i = 0; i < plane.size(); ++i) pc::poke(pc::kVgaSegment, i, plane[i]);
    }
    pc::closeFile(file);
    pc::restorePalette();
    for (size_t i = 0; i < 16; ++i) {
        pic.paletteRed[i] = DefaultVgaPalette[i].red;
        pic.paletteGreen[i] = DefaultVgaPalette[i].green;
        pic.paletteBlue[i] = DefaultVgaPalette[i].blue;
    }
    return {};
}
