// SPDX-License-Identifier: MIT
#include "loading/pcx_reader.h"

#include <algorithm>
#include <cmath>

#include "loading/block_reader.h"
#include "loading/pcx_decoder.h"
#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "base/integer.h"
#include "state/state.h"

namespace {

constexpr int kHeaderSize = 128;
constexpr int32_t kScreenRowBytes = 80;  // 640 pixels at 1 bit a pixel
constexpr int32_t kDeepestRowStart = 64000;
constexpr int32_t kSegmentEnd = 65535;

ShowOutcome Refuse(pc::FileNumber file, const std::string& text) {
    pc::beep();
    pc::closeFile(file);
    return Refused(text);
}

enum class RowsEnd { FileEnd, TooDeep, Overflow };

// Decodes rows into mode-11 memory, each starting 80 bytes after the one before.
RowsEnd DecodeRows(pc::FileNumber file, int16_t bytesPerLine) {
    BlockReader in(file);
    int32_t position = 0;
    for (;;) {
        int32_t rowEnd = position + bytesPerLine;
        int32_t nextRowStart = position + kScreenRowBytes;
        do {
            uint8_t code = in.byte();
            int count = 1;
            uint8_t value = code;
            if (code > 191) {  // the two top bits set: a run of the next byte
                count = code & 63;
                value = in.byte();
            }
            // The bytes that fit below the segment's end, then the overflow of the rest.
            int fits = std::min(count, std::max(0, kSegmentEnd + 1 - position));
            pc::pokeRun(pc::kVgaSegment, static_cast<uint32_t>(position), value, static_cast<uint32_t>(fits));
            position += fits;
            if (fits < count) {
                pc::raiseError(pc::DosError::Overflow);
                return RowsEnd::Overflow;
            }
        } while (position < rowEnd);
        position = nextRowStart;
        if (position > kDeepestRowStart) return RowsEnd::TooDeep;
        // The end is met only by a read that found nothing, so a file ending exactly
        // at a row's end gets one more row of zeros.
        if (in.ended()) return RowsEnd::FileEnd;
    }
}

}  // namespace

ShowOutcome ReadPcxPicture(const std::string& fileName) {
    PictureState& pic = state.picture;
    StartPicture(pc::ScreenMode::Vga640x480x2);
    pic.maxX = static_cast<int16_t>(pic.screenWidth - 1);
    pic.maxY = static_cast<int16_t>(pic.screenHeight - 1);

    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return {};
    if (pc::fileLength(file) == 0) {
        // No pixels to show, and none to save: the picture rectangle is left empty.
        pic.maxX = pic.maxY = -1;
        return Refuse(file, "ERROR: File is zero bytes long ?");
    }
    uint8_t header[kHeaderSize] = {};
    pc::readBytes(file, header, kHeaderSize);
    LittleEndianBytes fields(header);
    // Every other kind of PCX goes to the decoder that knows it, before anything is drawn.
    // The manufacturer byte is not this reader's to read: a file of one plane without the
    // 0Ah is still drawn as its bytes say.
    if (IsPcxVariant(header)) {
        pc::closeFile(file);
        return ReadPcxVariant(fileName);
    }
    int planes = fields[PcxField::Planes];
    int16_t bytesPerLine = static_cast<int16_t>(fields[PcxField::BytesPerLine]);

    double power = 1;  // 2 to the power planes, exactly (at most 255 doublings)
    for (int i = 0; i < planes; ++i) power *= 2;
    pic.maxColour = Cint(power - 1);
    if (planes >= 16) {  // the overflow was raised
        pc::closeFile(file);
        return {};
    }
    if (planes > 1) {
        int16_t colours = Checked16(pic.maxColour + 1);
        return Refuse(file, "PCX ERROR: Only 2 colours allowed, Current picture has" + pc::numberText(colours));
    }
    if (DecodeRows(file, bytesPerLine) == RowsEnd::TooDeep) return Refuse(file, "PCX ERROR: Picture too deep/big");
    pc::closeFile(file);
    return {};
}
