// SPDX-License-Identifier: MIT
#include "loading/rgb_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "base/integer.h"
#include "base/little_endian.h"
#include "state/state.h"

namespace {

constexpr int kHeaderSize = kRgbHeaderSize;
constexpr char kEsc = 27;
// The brightness weights, single-precision values.
constexpr double kRedWeight = 0.3f, kGreenWeight = 0.59f, kBlueWeight = 0.11f;
constexpr int kScreenColumns = 640, kScreenRows = 480;  // of mode 12: the rest is not drawn

// The report column where the numbers start.
constexpr int kNumberColumn = 29;

void ReportLine(int row, const std::string& label) {
    pc::locate(row, 1);
    pc::print(label);
    pc::print(std::string(static_cast<size_t>(kNumberColumn - 1) - label.size(), ' '));
}

// Rows 1 and 5 are written with the first row, rows 3 and 4 when their value changed.
void Report(const std::string& fileName, int32_t y, bool first, bool largestChanged) {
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
    if (!first && !largestChanged) return;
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

uint8_t Largest(const std::vector<uint8_t>& bytes) {
    return bytes.empty() ? 0 : *std::max_element(bytes.begin(), bytes.end());
}

// The largest component of the picture, or of the rows before ESC.
void AnalyseColours(pc::FileNumber file, const std::string& fileName) {
    PictureState& pic = state.picture;
    std::vector<uint8_t> row(static_cast<size_t>(RowBytes()));
    int32_t count = static_cast<int32_t>(row.size());
    int16_t shown = -1;
    for (int32_t y = pic.minY; y <= pic.maxY; ++y) {
        Report(fileName, y, y == pic.minY, shown != pic.paletteScale);
        shown = pic.paletteScale;
        int32_t got = pc::readBytes(file, row.data(), count);
        // Nothing raises a byte's largest value beyond 255.
        if (pic.paletteScale < 255) pic.paletteScale = std::max<int16_t>(pic.paletteScale, Largest(row));
        if (EscPressed()) break;
        // Past the end every row is black and raises nothing.
        if (got < count) break;
    }
}

// Draws the rows of the file from the first pixel, each pixel's colour from its three
// components by `colour`, each row put on the screen by `put`, and stops at ESC.
template <typename ColourOf, typename PutRow>
void DrawRows(pc::FileNumber file, int32_t visibleColumns, int32_t visibleRows, ColourOf colour, PutRow put) {
    const PictureState& pic = state.picture;
    uint8_t header[kHeaderSize];
    pc::seekFile(file, 0);
    pc::readBytes(file, header, kHeaderSize);

    std::vector<uint8_t> row(static_cast<size_t>(RowBytes()));
    int32_t columns = std::min<int32_t>(visibleColumns, static_cast<int32_t>(row.size() / 3));
    std::vector<uint8_t> colours(static_cast<size_t>(columns));
    int32_t lastRow = std::min<int32_t>(pic.maxY, pic.minY + visibleRows - 1);
    for (int32_t y = pic.minY; y <= lastRow; ++y) {
        pc::readBytes(file, row.data(), static_cast<int32_t>(row.size()));
        for (int32_t x = 0; x < columns; ++x) {
            const uint8_t* p = &row[static_cast<size_t>(x) * 3];
            colours[static_cast<size_t>(x)] = colour(p[0], p[1], p[2]);
        }
        put(y, colours);
        if (EscPressed()) break;
    }
}

// Mode-12 memory: four bit planes of 80 bytes a row, the leftmost pixel in the highest
// bit; the map mask (sequencer register 2) picks the planes a byte goes to. A row is
// written from column 0 as whole bytes: the cleared screen right of it stays 0.
void PutPlanarRow(int32_t y, const std::vector<uint8_t>& colours) {
    constexpr size_t kRowBytes = 80;
    // Bit p of a colour moved to bit 8p, for plane p's byte.
    static constexpr std::array<uint32_t, 16> kSpread = [] {
        std::array<uint32_t, 16> t{};
        for (uint32_t c = 0; c < 16; ++c) t[c] = (c & 1) | ((c & 2) << 7) | ((c & 4) << 14) | ((c & 8) << 21);
        return t;
    }();
    std::array<std::array<uint8_t, kRowBytes>, 4> planes{};
    size_t count = std::min(kRowBytes * 8, colours.size());
    size_t bytes = (count + 7) / 8;
    for (size_t i = 0; i < bytes; ++i) {
        // Eight pixels shifted in: byte p then holds plane p's bits, the first the highest.
        uint32_t bits = 0;
        for (size_t x = i * 8; x < i * 8 + 8; ++x) bits = (bits << 1) | (x < count ? kSpread[colours[x] & 15] : 0);
        for (size_t p = 0; p < 4; ++p) planes[p][i] = static_cast<uint8_t>(bits >> (8 * p));
    }
    const size_t rowStart = static_cast<size_t>(y) * kRowBytes;  // rows count from 0
    for (size_t p = 0; p < 4; ++p) {
        pc::outPort(0x3C4, 2);
        pc::outPort(0x3C5, static_cast<uint8_t>(1 << p));
        for (size_t i = 0; i < bytes; ++i) {
            pc::poke(pc::kVgaSegment, static_cast<uint32_t>(rowStart + i), planes[p][i]);
        }
    }
    pc::outPort(0x3C4, 2);
    pc::outPort(0x3C5, 0x0F);
}

void PutRow(int32_t y, const std::vector<uint8_t>& colours) {
    pc::PixelBlock line{static_cast<int>(colours.size()), 1, colours};
    pc::putRect(state.picture.minX, static_cast<int>(y), line);
}

// 16 greys: each component scaled by a sixteenth of the largest, then its brightness.
void DrawGreys(pc::FileNumber file) {
    PictureState& pic = state.picture;
    StartPicture(pc::ScreenMode::Vga640x480x16);
    pic.monochrome = 1;
    pic.maxColour = 15;
    // A picture darker than 16 has no sixteenth to divide by: its components are taken
    // as they are, which puts them on the ramp unchanged.
    int16_t divisor = std::max<int16_t>(1, pic.paletteScale / 16);
    for (int i = 0; i < 16; ++i) {
        int16_t v = static_cast<int16_t>(4 * i);
        const auto at = static_cast<size_t>(i);
        pic.paletteRed[at] = pic.paletteGreen[at] = pic.paletteBlue[at] = v;
        pc::setPaletteEntry(i, v * 65536L + v * 256L + v);
    }
    // GreyLevel's three weighted terms of each scaled component value, ready to add.
    std::array<double, 256> redTerm{}, greenTerm{}, blueTerm{};
    for (size_t c = 0; c < 256; ++c) {
        double scaled = RoundHalfEven(static_cast<double>(c) / divisor);
        redTerm[c] = kRedWeight * scaled;
        greenTerm[c] = kGreenWeight * scaled;
        blueTerm[c] = kBlueWeight * scaled;
    }
    auto grey = [&](uint8_t r, uint8_t g, uint8_t b) {
        // Adding 2^52 rounds a sum this small to the nearest integer, a half to the even
        // one, as RoundHalfEven does, and leaves that integer in the low mantissa bits.
        constexpr double kRounder = 4503599627370496.0;
        uint64_t bits = std::bit_cast<uint64_t>(redTerm[r] + greenTerm[g] + blueTerm[b] + kRounder);
        return static_cast<uint8_t>(std::min<uint64_t>(15, bits & 0xFFFFF));
    };
    DrawRows(file, kScreenColumns, kScreenRows, grey, PutPlanarRow);
}

// 64 colours: each component cut to 0-3 and the triple looked up in EgaToVgaMap.
void DrawColours(pc::FileNumber file) {
    PictureState& pic = state.picture;
    StartPicture(pc::ScreenMode::Vga320x200x256);
    pic.maxColour = 255;
    int16_t divisor = static_cast<int16_t>(pic.paletteScale / 4 + 1);
    // After ESC in the analysis a later component may exceed the largest found; it
    // counts as the brightest level rather than reaching past the map.
    // paletteScale is never negative, so the divisor is at least 1.
    const auto levelWidth = static_cast<size_t>(divisor);
    std::array<size_t, 256> level{};
    for (size_t c = 0; c < 256; ++c) level[c] = std::min<size_t>(3, c / levelWidth);
    std::array<uint8_t, 64> map{};
    for (size_t i = 0; i < 64; ++i) map[i] = static_cast<uint8_t>(std::clamp<int16_t>(state.EgaToVgaMap[i], 0, 255));
    auto colour = [&](uint8_t r, uint8_t g, uint8_t b) { return map[level[r] + 4 * level[g] + 16 * level[b]]; };
    DrawRows(file, 320, 200, colour, PutRow);
}

}  // namespace

ShowOutcome ReadRgbPicture(const std::string& fileName) {
    PictureState& pic = state.picture;
    pc::clearScreen();
    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return {};
    uint8_t header[kHeaderSize];
    pc::readBytes(file, header, kHeaderSize);
    LittleEndianBytes fields(header);
    int16_t width = fields[RgbField::Width];
    int16_t height = fields[RgbField::Height];
    if (width <= 0 || height <= 0) {
        // A header of no pixels (or of a negative size) is no picture to show or save.
        pic.minX = pic.minY = 0;
        pic.maxX = pic.maxY = -1;
        pc::beep();
        pc::closeFile(file);
        return Refused("ERROR: Picture size" + pc::numberText(width) + " X" + pc::numberText(height) +
                       " holds no pixels");
    }
    // A header that promises more pixels than the file holds: the missing ones are
    // black, and the picture says it is not whole.
    const bool cut = pc::fileLength(file) < kHeaderSize + int64_t{3} * width * height;

    pic.paletteScale = 0;
    pic.minX = 0;
    pic.minY = 0;
    pic.maxX = Checked16(width - 1);
    pic.maxY = Checked16(height - 1);

    AnalyseColours(file, fileName);

    if (width > 320 || height > 200) {
        DrawGreys(file);
    } else {
        DrawColours(file);
    }
    pc::closeFile(file);
    if (cut) {
        pc::beep();
        return Warned("WARNING: File ends early - picture incomplete");
    }
    // After the analysis pass the status line is empty.
    return {Shown::Picture, std::string()};
}

int16_t GreyLevel(int16_t red, int16_t green, int16_t blue) {
    return Cint(kRedWeight * red + kGreenWeight * green + kBlueWeight * blue);
}
