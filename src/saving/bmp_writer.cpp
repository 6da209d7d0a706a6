// SPDX-License-Identifier: MIT
#include "saving/bmp_writer.h"

#include <array>
#include <cstdint>
#include <vector>

#include "base/bit_rows.h"
#include "loading/bmp_fields.h"
#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "saving/crop_to_content.h"
#include "saving/output_types.h"
#include "state/error_handler.h"
#include "state/state.h"

namespace {

constexpr int kHeaderSize = 54;
constexpr int kInfoHeaderSize = 40;

// The fields of the header that vary; the rest are fixed (see HeaderBytes).
struct BmpHeader {
    int32_t fileSize = 0;
    int32_t dataOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    int16_t bitsPerPixel = 0;
    int32_t dataSize = 0;
    int32_t coloursUsed = 0;
};

std::array<uint8_t, kHeaderSize> HeaderBytes(const BmpHeader& h) {
    std::array<uint8_t, kHeaderSize> b{};
    auto put = [&b](auto field, int32_t value) { PutLittleEndian(b, field, static_cast<uint32_t>(value)); };
    put(BmpField::Magic0, 'B');
    put(BmpField::Magic1, 'M');
    put(BmpField::FileSize, h.fileSize);
    put(BmpField::DataOffset, h.dataOffset);
    put(BmpField::InfoSize, kInfoHeaderSize);
    put(BmpField::Width, h.width);
    put(BmpField::Height, h.height);  // positive: the bottom row comes first
    put(BmpField::Planes, 1);
    put(BmpField::BitsPerPixel, h.bitsPerPixel);
    put(BmpField::DataSize, h.dataSize);  // compression and resolution stay 0
    put(BmpField::ColoursUsed, h.coloursUsed);
    return b;
}

void WriteHeader(pc::FileNumber file, const BmpHeader& header) {
    std::array<uint8_t, kHeaderSize> bytes = HeaderBytes(header);
    pc::seekFile(file, 0);
    pc::writeBytes(file, bytes.data(), kHeaderSize);
}

// The row format of a screen mode: its bits per pixel, 0 for none.
int16_t BitsPerPixel(int16_t mode) {
    switch (mode) {
        case pc::ScreenMode::Cga320x200x4:
        case pc::ScreenMode::Vga320x200x256: return 8;
        case pc::ScreenMode::Ega640x350x16:
        case pc::ScreenMode::Vga640x480x16: return 4;
        case pc::ScreenMode::Cga640x200x2:
        case pc::ScreenMode::Vga640x480x2: return 1;
        default: return 0;
    }
}

void WritePalette(pc::FileNumber file, int entries) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < entries; ++i) {
        // 6-bit components, written as their 8-bit equivalents.
        ShownRgb c = ShownColour(i);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(c.blue * 4), static_cast<uint8_t>(c.green * 4),
                                   static_cast<uint8_t>(c.red * 4), 0});
    }
    pc::writeBytes(file, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// One screen row packed at the depth given, leftmost pixel in the highest bits.
void PackRow(const std::vector<uint8_t>& pixels, int16_t bits, std::vector<uint8_t>& row) {
    if (bits == 8) {  // a byte a pixel already
        row.assign(pixels.begin(), pixels.end());
        return;
    }
    row.assign(pixels.size() * static_cast<size_t>(bits) / 8, 0);
    size_t x = 0;
    if (bits == 1) {  // eight pixels at once
        for (; x + 8 <= pixels.size(); x += 8) row[x / 8] = base::litBits(pixels.data() + x);
    } else if (bits == 4) {
        for (; x + 8 <= pixels.size(); x += 8) base::packNibbles(pixels.data() + x, row.data() + x / 2);
    }
    for (; x < pixels.size(); ++x) {
        switch (bits) {
            case 8: row[x] = pixels[x]; break;
            case 4: row[x / 2] |= static_cast<uint8_t>((pixels[x] & 15) << (x % 2 == 0 ? 4 : 0)); break;
            case 1:
                if (pixels[x] != 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                break;
        }
    }
}

// Rows from the bottom up, each blanked on the screen once written: a row is read
// before it is blanked and never again, so that the blanking shows only on a screen
// someone sees, and is left out where nobody does.
void WriteRows(pc::FileNumber file, int16_t bits) {
    const PictureState& pic = state.picture;
    const bool blank = pc::screenSeen();
    std::vector<uint8_t> row;
    const int width = pic.maxX - pic.minX + 1;
    for (int y = pic.maxY; y >= pic.minY; --y) {
        // A two-colour screen's row is already the file's: its bytes as they are; a
        // 16-colour one's planes give the file's bytes directly.
        row.resize(static_cast<size_t>(width) / 8 * static_cast<size_t>(bits));
        if (!(bits == 1 && pc::copyBitRow(pic.minX, y, row.data(), width)) &&
            !(bits == 4 && pc::copyNibbleRow(pic.minX, y, row.data(), width))) {
            pc::PixelBlock block = pc::copyRect(pic.minX, y, pic.maxX, y);
            PackRow(block.pixels, bits, row);
        }
        pc::writeBytes(file, row.data(), static_cast<int32_t>(row.size()));
        if (blank) pc::drawLine(pic.minX, y, pic.maxX, y, 0);
    }
}

}  // namespace

int ColoursOfMode(int mode) {
    const pc::ModeInfo* row = pc::findMode(mode);
    return row != nullptr ? row->colours : 16;
}

ShownRgb ShownColour(int index) {
    // An entry the screen's mode does not have shows nothing; asking for it would be error 5.
    if (index >= ColoursOfMode(pc::screenMode())) return {0, 0, 0};
    long value = pc::paletteEntry(index);
    return {static_cast<uint8_t>(value & 63), static_cast<uint8_t>((value >> 8) & 63),
            static_cast<uint8_t>((value >> 16) & 63)};
}

void RedrawTextScreenInMode11() {
    PictureState& pic = state.picture;
    pic.paletteRed[0] = pic.paletteGreen[0] = pic.paletteBlue[0] = 0;
    pic.paletteRed[1] = pic.paletteGreen[1] = pic.paletteBlue[1] = 63;

    // The character bytes of the 80 x 25 cells; a control code is dropped, so the text
    // after it moves one place left.
    constexpr int kColumns = 80, kRows = 25;
    std::string text;
    text.reserve(kColumns * kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            uint8_t character = pc::peek(pc::kCgaSegment, static_cast<uint32_t>(2 * (r * kColumns + c)));
            if (character > 31) text += static_cast<char>(character);
        }
        pc::locate(1, 1);
        pc::print("Row");
        pc::printNumber(r);
        pc::print("of");
        pc::printNumber(kRows - 1);
    }

    StartPicture(pc::ScreenMode::Vga640x480x2);
    pc::print(text);
    SetPictureLimits(pc::ScreenMode::Vga640x480x2);
}

void WriteBmpPicture(std::string& name) {
    name = OutputFileName(name, OutputType::Bmp);
    PictureState& pic = state.picture;
    // The text screen still up where a picture was expected (the unsupported-type
    // message) is what there is to save, whatever mode the last picture had.
    if (pc::screenMode() == pc::ScreenMode::Text) pic.screenMode = pc::ScreenMode::Text;
    if (pic.screenMode > pc::ScreenMode::Text) CropToContent();

    BmpHeader header;
    UserFileWork output;  // from here on a failure is the output's: it ends the save
    pc::FileNumber file = pc::openBinary(name);
    if (file == 0) return;  // the failed open has been reported; there is nothing to write to
    WriteHeader(file, header);

    if (pic.screenMode == pc::ScreenMode::Text) {
        RedrawTextScreenInMode11();
        CropToContent();
    }
    // As many entries as the pixels can name, whatever maxColour says: an outline drawn in
    // mode 11 keeps the maxColour of the picture it came from.
    const int entries = ColoursOfMode(pic.screenMode);
    header.dataOffset = kHeaderSize + 4 * entries;

    // Whole multiples of 32 pixels, so that no row needs padding.
    pic.minX = static_cast<int16_t>(pic.minX & 0x7FE0);
    pic.maxX = static_cast<int16_t>(pic.maxX | 31);
    header.width = pic.maxX - pic.minX + 1;
    header.height = pic.maxY - pic.minY + 1;

    // The colours the screen shows: the hardware palette holds a reader's own colours,
    // and the mode's defaults for a picture that brought none.
    WritePalette(file, entries);
    // The entries written, so that readers do not look for 2 to the power bits of them.
    header.coloursUsed = entries;
    int16_t bits = BitsPerPixel(pic.screenMode);
    if (bits == 0) {
        pc::beep();
    } else {
        WriteRows(file, bits);
    }
    header.bitsPerPixel = bits;
    header.dataSize = header.width * header.height / 8 * bits;

    // Written over a longer file, the file ends where its data end.
    pc::truncateFile(file);
    header.fileSize = static_cast<int32_t>(pc::fileLength(file));
    WriteHeader(file, header);
    pc::closeFile(file);
}
