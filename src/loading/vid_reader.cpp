// SPDX-License-Identifier: MIT
#include "loading/vid_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "base/integer.h"
#include "base/little_endian.h"
#include "state/state.h"

namespace {

constexpr int kHeaderSize = 32;
constexpr uint32_t kScreenRowBytes = 80;
// Mode 12 has four bit planes and sixteen palette entries: deeper files show their four
// most significant planes, the rest are read and reach no plane.
constexpr int kShownPlanes = 4;

// Bits 0, 2, 4 and 6 of i moved to bits 0 to 3: the second, fourth, sixth and eighth
// pixel of a byte, which is how a row is halved.
constexpr std::array<uint8_t, 256> BuildEvenBitsMap() {
    std::array<uint8_t, 256> map{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned packed = 0;
        for (unsigned k = 0; k < 4; ++k) packed |= ((i >> (2 * k)) & 1) << k;
        map[i] = static_cast<uint8_t>(packed);
    }
    return map;
}
constexpr std::array<uint8_t, 256> EvenBitsMap = BuildEvenBitsMap();

// The fields of the header that the reader uses.
namespace VidField {
constexpr LeField<int16_t> Width{8};
constexpr LeField<int16_t> Height{10};
constexpr LeField<int16_t> Planes{12};
}  // namespace VidField

// Bytes of a file row for the widths handled; 0 for any other width.
int RowBytesOf(int16_t width) {
    switch (width) {
        case 512: return 64;
        case 800: return 100;
        case 1024: return 128;
        default: return 0;
    }
}

}  // namespace

ShowOutcome ReadVidPicture(const std::string& fileName) {
    PictureState& pic = state.picture;
    ShowOutcome outcome;
    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return {};  // the open failed and was reported
    uint8_t header[kHeaderSize];
    pc::readBytes(file, header, kHeaderSize);
    LittleEndianBytes fields(header);
    int16_t width = fields[VidField::Width];
    int16_t height = fields[VidField::Height];
    int16_t planes = fields[VidField::Planes];
    int16_t xMax = Checked16(width - 1);
    int16_t yMax = Checked16(height - 1);
    int shownPlanes = std::clamp<int>(planes, 0, kShownPlanes);
    pic.maxColour = static_cast<int16_t>((1 << shownPlanes) - 1);

    if (xMax <= 640) {
        pic.maxX = xMax;
    } else {
        pic.maxX = static_cast<int16_t>(xMax / 2);
        outcome = Noted("INFO: Picture width had to be compressed by 2");
    }
    pic.maxY = yMax > 480 ? int16_t{479} : Checked16(yMax - 1);

    StartPicture(pc::ScreenMode::Vga640x480x16);
    for (int i = 0; i <= pic.maxColour; ++i) {
        int16_t v = static_cast<int16_t>(4 * i);
        const auto at = static_cast<size_t>(i);
        pic.paletteRed[at] = pic.paletteGreen[at] = pic.paletteBlue[at] = v;
        pc::setPaletteEntry(i, v * 65536L + v * 256L + v);
    }

    int rowBytes = RowBytesOf(width);
    bool halved = rowBytes > 64;
    int bytesShown = halved ? rowBytes / 2 : rowBytes;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    std::vector<uint8_t> shown(static_cast<size_t>(bytesShown));
    // Once a read comes up short the rest of the file is zeros, and zeros written onto the
    // planes the mode switch cleared change nothing: the reading stops there.
    bool ended = false;
    uint8_t mask = 8;
    for (int plane = 0; plane < planes && !ended; ++plane) {
        pc::outPort(0x3C4, 2);  // sequencer register 2, the map mask: bits 0-3 enable planes 0-3
        pc::outPort(0x3C5, mask);
        mask = static_cast<uint8_t>(RoundHalfEven(mask / 2.0));  // 8, 4, 2, 1, then 0
        if (rowBytes == 0) {
            // The same line again and again: past a screenful the screen looks no different.
            if (plane < pc::textRows()) {
                pc::print("Can't do x size");
                pc::printNumber(width);
                pc::newLine();
            }
            continue;
        }
        uint32_t position = 0;
        for (int y = 0; y <= yMax && !ended; ++y) {
            ended = pc::readBytes(file, row.data(), rowBytes) < rowBytes;
            if (y >= pic.maxY) continue;
            for (size_t i = 0; i < shown.size(); ++i) {
                shown[i] =
                    halved ? static_cast<uint8_t>(EvenBitsMap[row[2 * i]] * 16 + EvenBitsMap[row[2 * i + 1]]) : row[i];
            }
            for (uint8_t byte : shown) pc::poke(pc::kVgaSegment, position++, byte);
            position += kScreenRowBytes - static_cast<uint32_t>(shown.size());
        }
    }
    pc::closeFile(file);
    pic.monochrome = 1;
    return outcome;
}
