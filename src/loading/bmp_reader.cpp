// SPDX-License-Identifier: MIT
#include "loading/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bit_rows.h"
#include "loading/bmp_fields.h"
#include "loading/bmp_variants.h"
#include "loading/picture_placement.h"
#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "base/integer.h"
#include "state/state.h"

namespace {

constexpr int kHeaderSize = 54;

ShowOutcome Warn(const std::string& text) {
    pc::beep();
    return Warned(text);
}

// The file's bytes of one row: w pixels of b bits, padded to whole 4-byte units.
int32_t RowLength(int16_t b, int16_t w) {
    if (w <= 0) return 0;
    int32_t width = w;
    switch (b) {
        case 1: return (width + 31) / 32 * 4;
        case 4: return (width + 7) / 8 * 4;
        default: return (width + 3) / 4 * 4;
    }
}

// The screen colours of one row, from minX on: a 4-bit or 1-bit row's last byte is
// unpacked whole, padding bits included.
int32_t UnpackRow(int16_t b, const std::vector<uint8_t>& row, int16_t w, std::vector<uint8_t>& colours) {
    const size_t width = w > 0 ? static_cast<size_t>(w) : 0;
    size_t bytes = 0, count = 0;
    switch (b) {
        case 1:
            bytes = (width + 7) / 8;
            for (size_t i = 0; i < bytes; ++i, count += 8)
                std::memcpy(&colours[count], base::kBitPixels[row[i]].data(), 8);
            break;
        case 4:
            bytes = (width + 1) / 2;
            for (size_t i = 0; i < bytes; ++i) {
                colours[count++] = row[i] >> 4;
                colours[count++] = row[i] & 0x0F;
            }
            break;
        default:
            count = width;
            if (count > 0) std::memcpy(colours.data(), row.data(), count);
            break;
    }
    return static_cast<int32_t>(count);
}

// The count UnpackRow gives for a row of w pixels.
int32_t UnpackedWidth(int16_t b, int16_t w) {
    switch (b) {
        case 1: return (w + 7) / 8 * 8;
        case 4: return (w + 1) / 2 * 2;
        default: return w;
    }
}

// False when the file ended before the rows it was to give.
bool DecodeRows(pc::FileNumber file, int16_t b, int16_t w) {
    const PictureState& pic = state.picture;
    int32_t rowLength = RowLength(b, w);
    std::vector<uint8_t> row(static_cast<size_t>(rowLength));
    // Unscaled, the window only turns the screen upside down: whole rows go to the
    // screen in one piece, to the same pixels as one point at a time.
    pc::PixelBlock line;
    line.height = 1;
    line.pixels.resize(static_cast<size_t>(rowLength) * 8);
    bool stretchX = pic.maxX - pic.minX < pic.screenWidth - 1;
    bool stretchY = pic.maxY - pic.minY < pic.screenHeight - 1;

    // Past the file's end every row is colour 0: it is drawn as one run, so a header
    // that claims a huge picture costs its rows, not its pixels.
    bool ended = false, cleared = false;
    for (int32_t y = pic.minY; y <= pic.maxY; ++y) {
        if (!pc::inkey().empty()) break;
        // The rows past the end are still read: a poll after a read is a busy one, which
        // takes no key from a script.
        bool blank = ended;
        if (b != 4 && pc::readBytes(file, row.data(), rowLength) < rowLength) ended = true;
        // A scaled picture's left edge is the screen's, whatever minX is.
        int16_t edge = pic.autoScale ? pic.minX : 0;
        if (pc::pixel(edge, static_cast<int>(y)) == -1) continue;
        if (b == 4 && pc::readBytes(file, row.data(), rowLength) < rowLength) ended = true;

        // A two-colour row goes to a two-colour screen as its bytes are, a 16-colour row
        // to the planes of a 16-colour one.
        if (b == 1 && !blank && !pic.autoScale &&
            pc::putBitRow(pic.minX, static_cast<int>(y), row.data(), UnpackedWidth(b, w))) {
            continue;
        }
        if (b == 4 && !blank && !pic.autoScale &&
            pc::putNibbleRow(pic.minX, static_cast<int>(y), row.data(), UnpackedWidth(b, w))) {
            continue;
        }
        if (blank) {
            if (!cleared) {
                std::fill(line.pixels.begin(), line.pixels.end(), 0);
                line.width = UnpackedWidth(b, w);
                cleared = true;
            }
        } else {
            line.width = UnpackRow(b, row, w, line.pixels);
        }
        if (!pic.autoScale) {
            pc::putRect(pic.minX, static_cast<int>(y), line);
            continue;
        }
        // On a stretched axis each point covers the screen up to the next point's place,
        // which the next point then takes, so that no holes of colour 0 stay between
        // them; on a squeezed axis points leave no holes and the last one on a pixel
        // stays.
        pc::drawLogicalRow(pic.minX, static_cast<int>(y), stretchY ? static_cast<int>(y) + 1 : static_cast<int>(y),
                           line.pixels.data(), line.width, stretchX);
    }
    return !ended;
}

}  // namespace

ShowOutcome ReadBmpPicture(const std::string& fileName) {
    PictureState& pic = state.picture;
    ShowOutcome outcome;

    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return outcome;
    if (pc::fileLength(file) == 0) {
        pc::beep();
        outcome = Refused("ERROR: File is zero bytes long ?");
        if (pc::cursorColumn() != 1) pc::newLine();
        pc::print(*outcome.message);
        pc::newLine();
        pc::closeFile(file);
        return outcome;
    }

    uint8_t header[kHeaderSize] = {};
    int32_t got = pc::readBytes(file, header, kHeaderSize);
    // Every other kind of BMP goes to the decoder of the variants, before anything is drawn.
    if (!IsPlainBmp(std::vector<uint8_t>(header, header + std::max(got, 0)))) {
        pc::closeFile(file);
        return ReadBmpVariantPicture(fileName);
    }
    LittleEndianBytes fields(header);
    if (fields[BmpField::Magic0] != 'B' || fields[BmpField::Magic1] != 'M')
        outcome = Warn("WARNING: First 2 bytes in header <> 'BM'");

    int16_t b = static_cast<int16_t>(fields[BmpField::BitsPerPixel]);
    int16_t mode = b == 1   ? pc::ScreenMode::Vga640x480x2
                   : b == 4 ? pc::ScreenMode::Vga640x480x16
                            : pc::ScreenMode::Vga320x200x256;
    if (b != 1 && b != 4 && b != 8) {
        pic.autoScale = 0;
        outcome = Warn("WARNING: Don't know how to un-pack" + pc::numberText(b) + " Bit/pixel mode");
        b = 8;
    }

    StartPicture(mode);
    pic.newPalette = 1;

    int32_t dataOffset = fields[BmpField::DataOffset];
    int32_t width32 = fields[BmpField::Width], height32 = fields[BmpField::Height];
    int16_t w = Checked16(width32);
    int16_t h = w == width32 ? Checked16(height32) : 0;
    if (w != width32 || h != height32) {  // the overflow was raised; nothing to draw
        pc::closeFile(file);
        return outcome;
    }

    pic.maxColour = static_cast<int16_t>((1 << b) - 1);
    if (w == 0 || h == 0) {
        // No pixels to show, and none to save: the picture rectangle is left empty.
        pic.minX = pic.minY = 0;
        pic.maxX = pic.maxY = -1;
        pc::beep();
        pc::closeFile(file);
        return Refused("ERROR: Picture size" + pc::numberText(w) + " X" + pc::numberText(h) + " holds no pixels");
    }
    pic.paletteScale = 0;
    int colours = pic.maxColour + 1;
    // A palette shorter than the depth allows says so in "colours used", and the pixel
    // data then follow its last entry, where the offset says they start; the entries it
    // leaves out are black. A count the offset does not bear out is not taken: the
    // palette is then as long as the depth allows.
    int32_t coloursUsed = fields[BmpField::ColoursUsed];
    bool shorter = coloursUsed >= 1 && coloursUsed < colours && kHeaderSize + 4 * coloursUsed == dataOffset;
    int entries = shorter ? coloursUsed : colours;
    std::vector<uint8_t> palette(static_cast<size_t>(colours) * 4, 0);
    pc::readBytes(file, palette.data(), entries * 4);
    for (size_t i = 0; i < static_cast<size_t>(colours); ++i) {
        int16_t blue = palette[i * 4] / 4, green = palette[i * 4 + 1] / 4, red = palette[i * 4 + 2] / 4;
        pic.paletteRed[i] = red;
        pic.paletteGreen[i] = green;
        pic.paletteBlue[i] = blue;
        pic.paletteScale = std::max({pic.paletteScale, red, green, blue});
    }

    outcome.take(PlacePictureOnScreen(w, h));

    if (kHeaderSize + 4 * entries != dataOffset)
        outcome = Warn("WARNING: Bad header - Pointer to image data incorrect");

    // The rows past a cut file's end are colour 0, and the picture says it is not whole.
    if (!DecodeRows(file, b, w)) outcome = Warn("WARNING: File ends early - picture incomplete");

    pc::closeFile(file);
    pc::clearWindow();
    return outcome;
}
