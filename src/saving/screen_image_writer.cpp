// SPDX-License-Identifier: MIT
#include "saving/screen_image_writer.h"

#include <algorithm>
#include <vector>

#include "loading/palette_tables.h"
#include "loading/screen_image.h"
#include "platform/platform.h"
#include "saving/cga_converters.h"
#include "saving/nearest_default_colour.h"
#include "saving/output_types.h"
#include "saving/pixel_record.h"
#include "saving/vga_converters.h"
#include "state/error_handler.h"
#include "state/state.h"

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
// No screen mode has more pixels than these.
constexpr int kWidestScreen = 640;
constexpr int kTallestScreen = 480;

// Video segment and byte count of a target mode's screen image; a length of 0 for a
// mode that has none.
struct ImageLayout {
    uint16_t segment;
    uint16_t length;
};

ImageLayout LayoutOf(int16_t mode) {
    switch (mode) {
        case pc::ScreenMode::Cga320x200x4:
        case pc::ScreenMode::Cga640x200x2: return {pc::kCgaSegment, 0x3F40};
        case pc::ScreenMode::Vga640x480x2: return {pc::kVgaSegment, 0x9600};
        case pc::ScreenMode::Vga320x200x256: return {pc::kVgaSegment, 0xFA00};
        default: return {0, 0};
    }
}

// The character codes of the text screen, row by row, with a progress line on the top
// row once that row has been read. False when the file could not be made.
bool CopyTextScreen(const std::string& fileName) {
    pc::FileNumber file = pc::openOutput(fileName);
    if (file == 0) return false;
    uint8_t row[kTextColumns * kPixelRecordSize];
    for (int y = 0; y < kTextRows; ++y) {
        for (int x = 0; x < kTextColumns; ++x) {
            uint8_t code = pc::peek(pc::kCgaSegment, static_cast<uint32_t>((y * kTextColumns + x) * 2));
            PutPixelRecord(row + x * kPixelRecordSize, {int16_t(x), int16_t(y), int16_t(code)});
        }
        pc::writeBytes(file, row, sizeof row);
        pc::locate(1, 1);
        pc::print("Row");
        pc::printNumber(y);
        pc::print("of");
        pc::nextZone();
        pc::printNumber(kTextRows - 1);
        pc::newLine();
    }
    pc::closeFile(file);
    return true;
}

// Writes a progress line at text row 1, column 1, and a line end. Only the characters
// that differ from the line shown before are drawn again: the rest already stands there,
// and redrawing a line of glyphs for every row would cost more than the row itself.
void ShowProgress(const std::string& line, std::string& shown) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (i < shown.size() && shown[i] == line[i]) continue;
        pc::locate(1, static_cast<int>(i) + 1);
        pc::print(line.substr(i, 1));
    }
    pc::locate(2, 1);  // where the line end leaves the cursor
    shown = line;
}

// A picture with a palette of its own, moved onto the default palette in place.
void RecolourToDefaultPalette() {
    const PictureState& pic = state.picture;
    // Points outside the screen read -1 and cannot be drawn: only the screen part counts.
    int left = std::max<int>(pic.minX, 0), right = std::min<int>(pic.maxX, kWidestScreen - 1);
    int top = std::max<int>(pic.minY, 0), bottom = std::min<int>(pic.maxY, kTallestScreen - 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            int c = pc::pixel(x, y);
            if (c >= 0) pc::setPixel(x, y, NearestDefaultColour(static_cast<int16_t>(c)));
        }
    }
}

void WriteScreenImage(const std::string& name, ImageLayout layout) {
    std::vector<uint8_t> bytes(kScreenImageHeaderSize + layout.length);
    PutLittleEndian(bytes, ScreenImageField::Identifier, 0xFD);
    PutLittleEndian(bytes, ScreenImageField::Segment, layout.segment);
    PutLittleEndian(bytes, ScreenImageField::Length, layout.length);  // the offset stays 0
    for (uint32_t i = 0; i < layout.length; ++i) bytes[kScreenImageHeaderSize + i] = pc::peek(layout.segment, i);
    // Output access empties a file that is already there.
    UserFileWork output;  // a failure of the output ends the save, not the program
    pc::FileNumber file = pc::openOutput(name);
    if (file == 0) return;
    pc::writeBytes(file, bytes.data(), static_cast<int32_t>(bytes.size()));
    pc::closeFile(file);
}

}  // namespace

void SaveScreenImage(std::string& name, int16_t targetMode) {
    PictureState& pic = state.picture;
    ImageLayout layout = LayoutOf(targetMode);
    const OutputTypeRow* type = ScreenImageOutputType(targetMode);
    if (layout.length == 0 || type == nullptr) {
        pc::beep();
        pc::print("Can't save picture in mode" + pc::numberText(targetMode));
        pc::newLine();
        pc::pause(2);
        return;
    }
    name = OutputFileName(name, type->type);

    pc::restorePalette();
    // The text screen still up where a picture was expected (the unsupported-type
    // message) is what there is to save: it is taken as the text screen it is.
    int16_t sourceMode = pc::screenMode() == pc::ScreenMode::Text ? pc::ScreenMode::Text : pic.screenMode;
    if (targetMode != sourceMode) {
        bool made = sourceMode > pc::ScreenMode::Text ? PixelizeScreen(pixelFileName) : CopyTextScreen(pixelFileName);
        if (!made) return;  // reported by the handler; nothing is converted or written
        pc::setScreenMode(targetMode);
        SetScreenDimensions(sourceMode);
        switch (targetMode) {
            case pc::ScreenMode::Cga320x200x4: ConvertToMode1(pixelFileName, sourceMode); break;
            case pc::ScreenMode::Cga640x200x2: ConvertToMode2(pixelFileName, sourceMode); break;
            case pc::ScreenMode::Vga640x480x2: ConvertToMode11(pixelFileName, sourceMode); break;
            case pc::ScreenMode::Vga320x200x256: ConvertToMode13(pixelFileName, sourceMode); break;
        }
        pc::deleteFile(pixelFileName);
        pic.minX = 0;
        pic.maxX = static_cast<int16_t>(pic.screenWidth - 1);
        pic.minY = 0;
        pic.maxY = static_cast<int16_t>(pic.screenHeight - 1);
        pic.screenMode = targetMode;
    } else if (pic.newPalette == 1) {
        RecolourToDefaultPalette();
    }
    WriteScreenImage(name, layout);
}

bool PixelizeScreen(const std::string& fileName) {
    const PictureState& pic = state.picture;
    pc::FileNumber file = pc::openOutput(fileName);
    if (file == 0) return false;
    pc::restorePalette();
    // Points beyond the largest screen read -1 and can change no conversion: they are
    // left out, so that the rectangle of a far too large picture (a header may claim
    // 32767 x 32767) still makes a file of at most one full screen.
    int left = std::max<int>(pic.minX, 0), right = std::min<int>(pic.maxX, kWidestScreen - 1);
    int top = std::max<int>(pic.minY, 0), bottom = std::min<int>(pic.maxY, kTallestScreen - 1);
    int width = std::max(right - left + 1, 0);
    std::vector<uint8_t> row(static_cast<size_t>(width) * kPixelRecordSize);
    std::string shown;
    for (int y = top; y <= bottom && width > 0; ++y) {
        // The progress line covers at most screen rows 0 to 15, all read by now. Its
        // total is the picture's own bottom row, though rows beyond the screen are not read.
        if (y > 15) {
            ShowProgress("Pixelizing: Line" + pc::numberText(y) + " of" + pc::numberText(pic.maxY) + " ", shown);
        }
        uint8_t* at = row.data();
        for (int x = left; x <= right; ++x, at += kPixelRecordSize) {
            PutPixelRecord(at, {int16_t(x), int16_t(y), int16_t(pc::pixel(x, y))});
        }
        pc::writeBytes(file, row.data(), static_cast<int32_t>(row.size()));
        pc::drawLine(left, y, right, y, 0);
    }
    pc::closeFile(file);
    return true;
}
