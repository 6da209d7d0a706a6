// SPDX-License-Identifier: MIT
#include "loading/screen_image.h"

#include <vector>

#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// Shows a stored copy of video memory by poking its bytes straight back into the segment of the
// matching mode. ShowScreenImage looks up the type's row, starts the mode, stores the bounds in
// state.picture, has LoadScreenImage copy the data, then sets the palette. The mode must come
// first, since the bytes only make sense in its memory layout.
struct TypeRow {
    int16_t screenMode;
    uint16_t segment;
    // Highest valid values, not counts: a 320 by 200 mode of four colours has 319, 199 and 3.
    int16_t maxX, maxY, maxColour;
};

TypeRow RowOf(ScreenImageType type) {
    switch (type) {
        case ScreenImageType::V00: return {pc::ScreenMode::Text, pc::kCgaSegment, 319, 199, 15};
        case ScreenImageType::V01: return {pc::ScreenMode::Cga320x200x4, pc::kCgaSegment, 319, 199, 3};
        case ScreenImageType::V02: return {pc::ScreenMode::Cga640x200x2, pc::kCgaSegment, 639, 199, 1};
        case ScreenImageType::V11: return {pc::ScreenMode::Vga640x480x2, pc::kVgaSegment, 639, 479, 1};
        case ScreenImageType::V13: return {pc::ScreenMode::Vga320x200x256, pc::kVgaSegment, 319, 199, 255};
    }
    // Reached only by a value outside the enum; the row is then all zeros.
    return {};
}

void SetWorkingEntry(size_t index, int16_t red, int16_t green, int16_t blue) {
    state.picture.paletteRed[index] = red;
    state.picture.paletteGreen[index] = green;
    state.picture.paletteBlue[index] = blue;
}

}  // namespace

void LoadScreenImage(const std::string& fileName, uint16_t segment) {
    pc::FileNumber file = pc::openInput(fileName);
    if (file == 0) return;  // the open failed and was reported
    uint8_t header[kScreenImageHeaderSize];
    int32_t got = pc::readBytes(file, header, kScreenImageHeaderSize);
    bool complete = got == kScreenImageHeaderSize;
    if (complete) {
        // Sixteen bits, so the last offset poked is at most 65534 and stays inside one segment. A
        // length of 0 copies nothing and counts as complete.
        uint16_t length = LittleEndianBytes(header)[ScreenImageField::Length];
        std::vector<uint8_t> data(length);
        int32_t copied = pc::readBytes(file, data.data(), length);
        for (int32_t i = 0; i < copied; ++i) {
            const auto at = static_cast<uint32_t>(i);
            pc::poke(segment, at, data[at]);
        }
        complete = copied == length;
    }
    // Closed before the error is raised, so a short file leaves no open handle behind.
    pc::closeFile(file);
    if (!complete) pc::raiseError(pc::DosError::BadFileMode);
}

ShowOutcome ShowScreenImage(const std::string& fileName, ScreenImageType type) {
    TypeRow row = RowOf(type);
    PictureState& pic = state.picture;
    StartPicture(row.screenMode);
    pic.maxX = row.maxX;
    pic.maxY = row.maxY;
    pic.maxColour = row.maxColour;
    LoadScreenImage(fileName, row.segment);
    switch (type) {
        case ScreenImageType::V00: break;
        case ScreenImageType::V01:
            // The hardware keeps the mode's colours; the working palette holds greys.
            SetWorkingEntry(0, 0, 0, 0);
            // Equal components make ReadPicture's later count find no coloured entry among 0 to 3,
            // which marks the picture monochrome.
            SetWorkingEntry(1, 15, 15, 15);
            SetWorkingEntry(2, 31, 31, 31);
            SetWorkingEntry(3, 63, 63, 63);
            break;
        case ScreenImageType::V02:
            pc::restorePalette();
            SetWorkingEntry(0, 0, 0, 0);
            SetWorkingEntry(1, 63, 63, 63);
            pic.monochrome = 1;
            break;
        case ScreenImageType::V11:
            pc::setPaletteEntry(0, 0);
            // 3Fh is 63 in each component, matching working entry 1 below.
            pc::setPaletteEntry(1, 0x3F3F3F);
            SetWorkingEntry(0, 0, 0, 0);
            SetWorkingEntry(1, 63, 63, 63);
            pic.monochrome = 1;
            break;
        case ScreenImageType::V13: pc::restorePalette(); break;
    }
    return {};
}
