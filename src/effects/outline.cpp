// SPDX-License-Identifier: MIT
#include "effects/outline.h"

#include <cstdint>

#include "platform/platform.h"
#include "saving/pixel_record.h"
#include "base/integer.h"
#include "state/state.h"

namespace {

// One boundary test: a rise marks the pixel itself, a fall the one before it, so the
// mark always lands on the side of the higher colour index.
void Mark(pc::FileNumber file, PixelRecord& record, int16_t& along, int position, int colour, int& previous,
          int32_t& count) {
    if (previous < colour) {
        along = Checked16(position);
        WritePixelRecord(file, record);
        ++count;
        previous = colour;
    }
    if (previous > colour) {
        along = Checked16(position - 1);
        WritePixelRecord(file, record);
        ++count;
        previous = colour;
    }
}

// Scans the rectangle row by row and column by column, then clears the screen (after
// switching to mode 11 when asked) and plots the recorded points in colour 1.
bool Outline(int left, int right, int top, int bottom, bool toMode11) {
    pc::FileNumber file = pc::openBinary(vectorFileName);
    if (file == 0) return false;  // the handler has reported why; the picture stays as it is
    int32_t count = 0;
    // The value field is never read back; it stays 0.
    PixelRecord record;

    // Once a scan runs off the right or bottom edge of the screen every further pixel
    // reads -1 like the one before it and gives no mark, so the scan stops there.
    for (int y = top; y <= bottom; ++y) {
        record.y = static_cast<int16_t>(y);
        int previous = 0;
        for (int x = left; x <= right; ++x) {
            int c = pc::pixel(x, y);
            Mark(file, record, record.x, x, c, previous, count);
            if (c < 0 && x >= 0) break;
        }
    }
    for (int x = left; x <= right; ++x) {
        record.x = static_cast<int16_t>(x);
        int previous = 0;
        for (int y = top; y <= bottom; ++y) {
            int c = pc::pixel(x, y);
            Mark(file, record, record.y, y, c, previous, count);
            if (c < 0 && y >= 0) break;
        }
    }

    if (toMode11) {
        state.picture.screenMode = pc::ScreenMode::Vga640x480x2;
        pc::setScreenMode(pc::ScreenMode::Vga640x480x2);
    }
    pc::clearScreen();

    // Only this run's records are read: a longer earlier run may have left more behind.
    pc::seekFile(file, 0);
    PixelRecordReader reader(file);
    for (int32_t i = 0; i < count; ++i) {
        if (!reader.Next(record)) break;
        pc::setPixel(record.x, record.y, 1);
    }
    pc::closeFile(file);
    return true;
}

}  // namespace

bool OutlineSameScreen() {
    const PictureState& pic = state.picture;
    return Outline(0, pic.maxX, 0, pic.maxY, false);
}

bool OutlineToMode11() {
    const PictureState& pic = state.picture;
    return Outline(pic.minX, pic.maxX, pic.minY, pic.maxY, true);
}
