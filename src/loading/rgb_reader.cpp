// SPDX-License-Identifier: MIT
#include "loading/rgb_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/platform.h"
#include "shell/integer.h"
#include "shell/state.h"

namespace {

constexpr int kHeaderSize = 4;
constexpr char kEsc = 27;
constexpr int kScreenColumns = 640, kScreenRows = 480;  // of mode 12: the rest is not drawn

// The report column where the numbers start.
constexpr int kNumberColumn = 29;

void ReportLine(int row, const std::string& label) {
    pc::locate(row, 1);
    pc::print(label);
    pc::print(std::string(static_cast<size_t>(kNumberColumn - 1) - label.size(), ' '));
}

void Report(const std::string& fileName, int32_t y, bool first) {
    const PictureState& pic = state.picture;
    if (first) {
        pc::locate(1, 1);
        pc::print("Analysing RGB colour scheme of picture " + fileName);
        pc::locate(5, 1);
        pc::print("Press ESC to abort this stage and move to next");
    }
    ReportLine(2, "Lines done    ");
    pc::printNumber(y);
    pc::print("of");
    pc::printNumber(pic.maxY);
    ReportLine(3, "Max RGB values");
    pc::printNumber(pic.paletteScale);
    ReportLine(4, "Max colours   ");
    int32_t possible = pic.paletteScale + 1;
    pc::printNumber(possible * possible * possible);
}

bool EscPressed() { return pc::inkey() == std::string(1, kEsc); }

// The bytes of one row of the file: three for each of its columns.
int32_t RowBytes() {
    const PictureState& pic = state.picture;
    return pic.maxX >= pic.minX ? 3 * (pic.maxX - pic.minX + 1) : 0;
}

// The largest component of the picture, or of the rows before ESC.
void AnalyseColours(pc::FileNumber file, const std::string& fileName) {
    PictureState& pic = state.picture;
    std::vector<uint8_t> row(static_cast<size_t>(RowBytes()));
    int32_t count = static_cast<int32_t>(row.size());
    for (int32_t y = pic.minY; y <= pic.maxY; ++y) {
        Report(fileName, y, y == pic.minY);
        int32_t got = pc::readBytes(file, row.data(), count);
        uint8_t largest = 0;
        for (uint8_t c : row) largest = std::max(largest, c);
        pic.paletteScale = std::max<int16_t>(pic.paletteScale, largest);
        if (EscPressed()) break;
        // Past the end every row is black and raises nothing.
        if (got < count) break;
    }
}

// Draws the rows of the file from the first pixel, each pixel's colour from its three
// components by `colour`, and stops at ESC.
template <typename ColourOf>
void DrawRows(pc::FileNumber file, int32_t visibleColumns, int32_t visibleRows, ColourOf colour) {
    const PictureState& pic = state.picture;
    uint8_t header[kHeaderSize];
    pc::seekFile(file, 0);
    pc::readBytes(file, header, kHeaderSize);

    std::vector<uint8_t> row(static_cast<size_t>(RowBytes()));
    int32_t columns = std::min<int32_t>(visibleColumns, static_cast<int32_t>(row.size() / 3));
    pc::PixelBlock line;
    line.width = columns;
    line.height = 1;
    line.pixels.resize(static_cast<size_t>(columns));
    int32_t lastRow = std::min<int32_t>(pic.maxY, pic.minY + visibleRows - 1);
    for (int32_t y = pic.minY; y <= lastRow; ++y) {
        pc::readBytes(file, row.data(), static_cast<int32_t>(row.size()));
        for (int32_t x = 0; x < columns; ++x) {
            const uint8_t* p = &row[static_cast<size_t>(x) * 3];
            line.pixels[static_cast<size_t>(x)] = colour(p[0], p[1], p[2]);
        }
        pc::putRect(pic.minX, static_cast<int>(y), line);
        if (EscPressed()) break;
    }
}

// 16 greys: each component scaled by a sixteenth of the largest, then its brightness.
void DrawGreys(pc::FileNumber file) {
    PictureState& pic = state.picture;
    pc::setScreenMode(12);
    pic.screenMode = 12;
    pic.monochrome = 1;
    pic.maxColour = 15;
    // A picture darker than 16 has no sixteenth to divide by: its components are taken
    // as they are, which puts them on the ramp unchanged.
    int16_t divisor = std::max<int16_t>(1, pic.paletteScale / 16);
    for (int i = 0; i < 16; ++i) {
        int16_t v = static_cast<int16_t>(4 * i);
        pic.paletteRed[i] = pic.paletteGreen[i] = pic.paletteBlue[i] = v;
        pc::setPaletteEntry(i, v * 65536L + v * 256L + v);
    }
    std::array<int16_t, 256> scaled{};
    for (int c = 0; c < 256; ++c) scaled[c] = static_cast<int16_t>(RoundHalfEven(c / static_cast<double>(divisor)));
    DrawRows(file, kScreenColumns, kScreenRows, [&](uint8_t r, uint8_t g, uint8_t b) {
        return static_cast<uint8_t>(std::min<int16_t>(15, GreyLevel(scaled[r], scaled[g], scaled[b])));
    });
}

// 64 colours: each component cut to 0-3 and the triple looked up in EgaToVgaMap.
void DrawColours(pc::FileNumber file) {
    PictureState& pic = state.picture;
    pc::setScreenMode(13);
    pic.screenMode = 13;
    pic.maxColour = 255;
    int16_t divisor = static_cast<int16_t>(pic.paletteScale / 4 + 1);
    // After ESC in the analysis a later component may exceed the largest found; it
    // counts as the brightest level rather than reaching past the map.
    std::array<int, 256> level{};
    for (int c = 0; c < 256; ++c) level[c] = std::min(3, c / divisor);
    std::array<uint8_t, 64> map{};
    for (int i = 0; i < 64; ++i) map[i] = static_cast<uint8_t>(std::clamp<int16_t>(state.EgaToVgaMap[i], 0, 255));
    DrawRows(file, 320, 200, [&](uint8_t r, uint8_t g, uint8_t b) {
        return map[level[r] + 4 * level[g] + 16 * level[b]];
    });
}

}  // namespace

void ReadRgbPicture(const std::string& fileName) {
    PictureState& pic = state.picture;
    pc::clearScreen();
    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return;
    uint8_t header[kHeaderSize];
    pc::readBytes(file, header, kHeaderSize);
    int16_t width = static_cast<int16_t>(header[0] | (header[1] << 8));
    int16_t height = static_cast<int16_t>(header[2] | (header[3] << 8));

    pic.paletteScale = 0;
    pic.minX = 0;
    pic.minY = 0;
    pic.maxX = Checked16(width - 1);
    pic.maxY = Checked16(height - 1);

    AnalyseColours(file, fileName);
    state.statusText.clear();

    if (width > 320 || height > 200) {
        DrawGreys(file);
    } else {
        DrawColours(file);
    }
    pc::closeFile(file);
}

int16_t GreyLevel(int16_t red, int16_t green, int16_t blue) {
    return Cint(static_cast<double>(0.3f) * red + static_cast<double>(0.59f) * green +
                static_cast<double>(0.11f) * blue);
}
