// SPDX-License-Identifier: MIT
#include "app/sheet/tiles.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/pc/fonts.h"

namespace sheet {
namespace {

// Reads pictures back from PNG files and composes them, with their labels, into the pages of a
// contact sheet. readShownPng turns a file into a packed RGB image of square pixels. settleLayout
// must run before placeOf and pageSize, since both divide by the `across` it settles. placeOf then
// gives each tile its corner, where placeTile or placeFailedTile paints the box and drawText the
// text. Nothing is kept between calls: the page image is passed in, and the drawing functions clip
// to its edges.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    ~PngReader() {
        // Each early return of readShownPng ends here with whatever it had made so far. libpng
        // takes a null reader as nothing to do, but the info goes in only once it exists. The file
        // is closed last, after the reader that uses it.
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// The rows of an RGB image repeated as a 4:3 screen shows pixels of aspectWidth x
// aspectHeight: each output row is the source row under its middle, as the batch's
// stretch takes it.
RgbImage stretched(RgbImage image, uint32_t aspectWidth, uint32_t aspectHeight) {
    if (aspectWidth == 0 || aspectHeight == 0 || aspectWidth == aspectHeight || image.height <= 0) return image;
    const long long h = image.height;
    // Rows are h * aspectHeight / aspectWidth, rounded to the nearest. For 200 rows of 5:6 pixels:
    // (2 * 200 * 6 + 5) / 10 = 240.
    long long rows = (2 * h * aspectHeight + aspectWidth) / (2LL * aspectWidth);
    if (rows < 1) rows = 1;
    // Too tall a result is not made: the picture goes back with its rows as they were, though
    // readShownPng still reports the aspect.
    if (rows > 65536) return image;
    RgbImage out;
    out.width = image.width;
    out.height = static_cast<int>(rows);
    const size_t stride = static_cast<size_t>(image.width) * 3;
    out.rgb.resize(stride * static_cast<size_t>(rows));
    for (long long y = 0; y < rows; ++y) {
        // With 200 rows made 240, output rows 2 and 3 both take source row 2 (1000 / 480 and 1400
        // / 480), and the last, 239, takes 199. The quotient stays below h, so the copy never
        // reads past the source.
        auto from = static_cast<size_t>((2 * y + 1) * h / (2 * rows));
        std::memcpy(out.rgb.data() + static_cast<size_t>(y) * stride, image.rgb.data() + from * stride, stride);
    }
    return out;
}

// drawText reads fontHeight rows from the glyph returned, so the height asked for must be 8 or 16.
const uint8_t* glyphRows(uint8_t code, int fontHeight) {
    return fontHeight >= 16 ? pc::kFont8x16[code] : pc::kFont8x8[code];
}

// The characters of a name as code page 437 codes: UTF-8 where it reads so, each other
// byte as itself.
std::vector<uint8_t> cp437Codes(std::string_view text) {
    // One character makes one code, however many bytes it had, so drawText can count and cut codes
    // as characters.
    std::vector<uint8_t> codes;
    while (!text.empty()) {
        char32_t c = 0;
        // takeUtf8 works on a copy, so that a byte it cannot read is still at the front of text
        // for the plain path below.
        std::string_view rest = text;
        if (static_cast<unsigned char>(text[0]) >= 0x80 && pc::takeUtf8(rest, c)) {
            int code = pc::unicodeToCp437(c);
            // A negative code means the character has no place in the code page.
            codes.push_back(code < 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(code));
            text = rest;
            continue;
        }
        auto byte = static_cast<uint8_t>(text[0]);
        codes.push_back(byte < 32 ? static_cast<uint8_t>('?') : byte);
        text.remove_prefix(1);
    }
    return codes;
}

// The byte of pixel (x, y), both on the page.
size_t offsetOf(const RgbImage& page, int x, int y) {
    // Widened before multiplying, as the byte offset in a large image can pass the range of int.
    // Nothing is checked here: callers clip x and y first.
    return (static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)) * 3;
}

void fill(RgbImage& page, int x, int y, int width, int height, Colour colour) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(page.width, x + width), y1 = std::min(page.height, y + height);
    for (int row = y0; row < y1; ++row) {
        uint8_t* p = page.rgb.data() + offsetOf(page, x0, row);
        for (int col = x0; col < x1; ++col, p += 3) {
            p[0] = colour.red;
            p[1] = colour.green;
            p[2] = colour.blue;
        }
    }
}

}  // namespace

// The image and both aspect values are written only once every row has been read, so a false
// return leaves the caller's as they were.
bool readShownPng(const std::string& path, RgbImage& image, uint32_t* aspectWidth, uint32_t* aspectHeight) {
    PngReader r;
    r.file = std::fopen(path.c_str(), "rb");
    if (r.file == nullptr) return false;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (r.png == nullptr) return false;
    r.info = png_create_info_struct(r.png);
    if (r.info == nullptr) return false;
    RgbImage read;
    // libpng reports an error by jumping back to this point, so it must come before the reading
    // calls, which have no error results to test.
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    // Our own files, but read as any: bounded before anything is allocated for them.
    if (png_get_image_width(r.png, r.info) > 16384 || png_get_image_height(r.png, r.info) > 16384) return false;
    png_set_expand(r.png);  // palettes and grey to RGB
    png_set_gray_to_rgb(r.png);
    png_set_scale_16(r.png);
    png_read_update_info(r.png, r.info);
    // The rows are read straight into a buffer of three bytes a pixel. A picture with an alpha
    // channel, or with transparency that png_set_expand turned into one, would have four and is
    // refused here.
    if (png_get_rowbytes(r.png, r.info) != png_get_image_width(r.png, r.info) * 3) return false;
    read.width = static_cast<int>(png_get_image_width(r.png, r.info));
    read.height = static_cast<int>(png_get_image_height(r.png, r.info));
    read.rgb.resize(static_cast<size_t>(read.width) * static_cast<size_t>(read.height) * 3);
    for (int y = 0; y < read.height; ++y) {
        png_read_row(r.png, read.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(read.width) * 3, nullptr);
    }
    png_uint_32 perUnitX = 1, perUnitY = 1;
    int unit = 0;
    if (png_get_pHYs(r.png, r.info, &perUnitX, &perUnitY, &unit) == 0) perUnitX = perUnitY = 1;
    // Pixels a unit: a pixel is as wide as the vertical count and as tall as the other.
    if (perUnitX == 0 || perUnitY == 0) perUnitX = perUnitY = 1;
    // The counts cross over: 6 pixels a unit across and 5 down mean a pixel 5 wide and 6 tall, so
    // the width comes from perUnitY.
    if (aspectWidth != nullptr) *aspectWidth = perUnitY;
    if (aspectHeight != nullptr) *aspectHeight = perUnitX;
    image = stretched(std::move(read), perUnitY, perUnitX);
    return true;
}

bool parseColour(std::string_view text, Colour& colour) {
    static constexpr struct {
        const char* name;
        Colour colour;
    } kNamed[] = {{"black", {0, 0, 0}},
                  {"white", {255, 255, 255}},
                  {"grey", {0x20, 0x20, 0x20}},
                  {"gray", {0x20, 0x20, 0x20}},
                  {"navy", {0, 0, 0xAA}}};
    // Names match only in lower case and without the "#". On a false return the colour is left
    // unchanged.
    for (const auto& named : kNamed) {
        if (text == named.name) {
            colour = named.colour;
            return true;
        }
    }
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c) != 0; })) {
        return false;
    }
    // Six hex digits always fit, so the conversion has no cause to throw. "#2040ff" gives
    // 0x2040FF, and the shifts and casts below take 0x20, 0x40 and 0xFF from it.
    unsigned value = static_cast<unsigned>(std::stoul(std::string(text), nullptr, 16));
    colour = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return true;
}

void settleLayout(Layout& layout, size_t count, int& rowsPerPage) {
    const int cellW = layout.cellWidth(), cellH = layout.cellHeight();
    // One gap comes off first because a cell holds only the gap after it, and the page needs one
    // more at its left and top edges. At the defaults a cell is 168 x 140, so a page holds 8184 /
    // 168 = 48 across and 8184 / 140 = 58 down.
    const int mostAcross = std::max(1, (layout.maxWidth - Layout::kGap) / cellW);
    const int mostDown = std::max(1, (layout.maxHeight - Layout::kGap) / cellH);
    if (layout.across <= 0) {
        // A grid of n tiles is nearest 4:3 when across / down = 4 cellH / (3 cellW).
        const int n = static_cast<int>(std::clamp<size_t>(count, 1, 1000000));
        // The smallest `across` that makes the grid at least 4:3. For 100 tiles at the defaults,
        // 10 gives 504 * 100 = 50400, short of 560 * 100 = 56000, and 11 gives 60984, so 11 is
        // taken.
        int across = 1;
        while (across < n && 3LL * cellW * across * across < 4LL * cellH * n) ++across;
        layout.across = across;
    }
    // An `across` set by the caller is held to the page width too, and comes out at least 1, which
    // placeOf relies on.
    layout.across = std::clamp(layout.across, 1, mostAcross);
    rowsPerPage = mostDown;
}

TilePlace placeOf(const Layout& layout, int rowsPerPage, size_t index) {
    // With 11 across and 58 rows a page holds 638 tiles. Index 650 is then tile 12 of page 1, in
    // column 1 and row 1, at x = 8 + 168 = 176 and y = 8 + 140 = 148.
    const size_t perPage = static_cast<size_t>(layout.across) * static_cast<size_t>(rowsPerPage);
    TilePlace place;
    place.page = index / perPage;
    size_t at = index % perPage;
    place.x = Layout::kGap + static_cast<int>(at % static_cast<size_t>(layout.across)) * layout.cellWidth();
    place.y = Layout::kGap + static_cast<int>(at / static_cast<size_t>(layout.across)) * layout.cellHeight();
    return place;
}

void pageSize(const Layout& layout, size_t tiles, int& width, int& height) {
    // A page with less than one full row is only as wide as its tiles, and a page of no tiles is
    // sized as for one. Rows round up: 25 tiles at 11 across take (25 + 10) / 11 = 3.
    const size_t across = std::min<size_t>(static_cast<size_t>(layout.across), std::max<size_t>(tiles, 1));
    const size_t down =
        (std::max<size_t>(tiles, 1) + static_cast<size_t>(layout.across) - 1) / static_cast<size_t>(layout.across);
    width = Layout::kGap + static_cast<int>(across) * layout.cellWidth();
    height = Layout::kGap + static_cast<int>(down) * layout.cellHeight();
}

void drawText(RgbImage& page, int x, int y, std::string_view text, int maxChars, int fontHeight, Colour ink) {
    std::vector<uint8_t> codes = cp437Codes(text);
    if (maxChars <= 0) return;
    if (codes.size() > static_cast<size_t>(maxChars)) {
        codes.resize(static_cast<size_t>(maxChars));
        // The mark takes the place of the last character kept, so the text never grows past
        // maxChars: ten characters cut to eight show seven and "~".
        codes.back() = '~';
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        const uint8_t* glyph = glyphRows(codes[i], fontHeight);
        for (int row = 0; row < fontHeight; ++row) {
            int py = y + row;
            if (py < 0 || py >= page.height) continue;
            for (int bit = 0; bit < 8; ++bit) {
                int px = x + static_cast<int>(i) * 8 + bit;
                // The high bit is the leftmost pixel. Unlit bits are skipped, so the page shows
                // through behind the letters.
                if (px < 0 || px >= page.width || (glyph[row] & (0x80 >> bit)) == 0) continue;
                uint8_t* p = page.rgb.data() + offsetOf(page, px, py);
                p[0] = ink.red;
                p[1] = ink.green;
                p[2] = ink.blue;
            }
        }
    }
}

std::vector<std::string> wrapText(std::string_view text, size_t maxChars, size_t maxLines) {
    std::vector<std::string> lines;
    if (maxChars == 0) return lines;
    while (!text.empty() && lines.size() < maxLines) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (text.empty()) break;
        // The search may find a blank at maxChars itself, so a word that ends just at the limit
        // stays whole. "cannot open the file" at 10 gives "cannot", "open the" and "file".
        size_t cut = text.size() <= maxChars ? text.size() : text.rfind(' ', maxChars);
        // A word longer than the line has no blank to break at and is cut at maxChars, which also
        // makes sure each pass takes something off. Text left after maxLines is dropped.
        if (cut == std::string_view::npos || cut == 0) cut = std::min(maxChars, text.size());
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    return lines;
}

void pictureOffset(const Layout& layout, int width, int height, int& dx, int& dy) {
    // An odd pixel left over goes to the right or bottom: a 99 wide picture in a 160 wide tile has
    // 30 before it and 31 after.
    dx = (layout.tileWidth - width) / 2;
    dy = (layout.tileHeight - height) / 2;
}

void placeTile(RgbImage& page, int x, int y, const Layout& layout, const RgbImage& tile) {
    fill(page, x, y, layout.tileWidth, layout.tileHeight, {0, 0, 0});
    int dx = 0, dy = 0;
    pictureOffset(layout, tile.width, tile.height, dx, dy);
    for (int row = 0; row < tile.height; ++row) {
        int py = y + dy + row;
        if (py < 0 || py >= page.height) continue;
        int px = x + dx, count = std::min(tile.width, page.width - px);
        // A row is cut at the page's right edge, but one that would start left of the page is left
        // out whole.
        if (px < 0 || count <= 0) continue;
        std::memcpy(page.rgb.data() + offsetOf(page, px, py),
                    tile.rgb.data() + static_cast<size_t>(row) * static_cast<size_t>(tile.width) * 3,
                    static_cast<size_t>(count) * 3);
    }
}

void placeFailedTile(RgbImage& page, int x, int y, const Layout& layout, std::string_view reason) {
    // Dark red, as the browser's error boxes; the reason in light red on it.
    fill(page, x, y, layout.tileWidth, layout.tileHeight, {0x40, 0, 0});
    const size_t columns = static_cast<size_t>(std::max(1, (layout.tileWidth - 8) / 8));
    const size_t lines = static_cast<size_t>(std::max(1, (layout.tileHeight - 8) / 10));
    std::vector<std::string> wrapped = wrapText(std::string("NOT SHOWN: ") + std::string(reason), columns, lines);
    // The block of lines is centred, but starts at least 4 pixels down. Three lines in a 120 high
    // tile start at (120 - 30) / 2 = 45.
    int top = y + std::max(4, (layout.tileHeight - static_cast<int>(wrapped.size()) * 10) / 2);
    for (const std::string& line : wrapped) {
        drawText(page, x + 4, top, line, static_cast<int>(columns), 8, {0xFF, 0x55, 0x55});
        top += 10;
    }
}

}  // namespace sheet
