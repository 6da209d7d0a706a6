// SPDX-License-Identifier: MIT
// Writes one sample picture of each type qel reads into a folder, so that a new user
// sees every reader at work: make_samples DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <png.h>

#include "platform/pc/fonts.h"

namespace {

bool writeFailed = false;  // the build fails rather than leave a sample out

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
        writeFailed = true;
    }
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A screen image: FDh, segment, offset 0, length, then the video memory bytes.
std::vector<uint8_t> screenImage(uint16_t segment, const std::vector<uint8_t>& memory) {
    std::vector<uint8_t> file(7 + memory.size());
    const uint8_t header[7] = {0xFD, uint8_t(segment & 0xFF),       uint8_t(segment >> 8),      0,
                               0,    uint8_t(memory.size() & 0xFF), uint8_t(memory.size() >> 8)};
    std::copy(header, header + 7, file.begin());
    std::copy(memory.begin(), memory.end(), file.begin() + 7);
    return file;
}

// Distance-based rings around a few centres: a picture with curves, edges and areas.
int rings(int x, int y, int w, int h, int levels) {
    double cx = x / double(w) - 0.5, cy = (y / double(h) - 0.5) * h / w * 1.2;
    double a = std::hypot(cx + 0.15, cy), b = std::hypot(cx - 0.2, cy + 0.1);
    int v = int(std::floor((std::sin(a * 40) + std::sin(b * 30) + 2.0) / 4.0 * levels));
    return v < 0 ? 0 : (v >= levels ? levels - 1 : v);
}

std::vector<uint8_t> mode13() {
    std::vector<uint8_t> m(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) m[y * 320 + x] = uint8_t(32 + (rings(x, y, 320, 200, 24) + x / 40) % 72);
    return m;
}

// CGA memory: even rows at 0, odd rows at 8192, 80 bytes a row.
std::vector<uint8_t> cga(int bitsPerPixel) {
    std::vector<uint8_t> m(16192);
    int width = bitsPerPixel == 2 ? 320 : 640, colours = 1 << bitsPerPixel;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < width; ++x) {
            int c = rings(x, y, width, 200, colours);
            if (bitsPerPixel == 1) c = ((x + y) % 2 == 0) ? c : rings(x, y, width, 200, 3) > 1;
            int bitInRow = x * bitsPerPixel;
            uint8_t& byte = m[(y % 2) * 8192 + (y / 2) * 80 + bitInRow / 8];
            byte |= uint8_t(c << (8 - bitsPerPixel - bitInRow % 8));
        }
    }
    return m;
}

std::vector<uint8_t> mode11() {
    std::vector<uint8_t> m(38400);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (rings(x, y, 640, 480, 2)) m[y * 80 + x / 8] |= uint8_t(0x80 >> (x % 8));
    return m;
}

std::vector<uint8_t> textScreen() {
    std::vector<uint8_t> m(4000);
    for (int i = 0; i < 2000; ++i) {
        m[i * 2] = 0xB1;
        m[i * 2 + 1] = uint8_t(0x10 | ((i / 80 + i % 80) / 6 % 7 + 9));
    }
    const std::string line = " qel sample: a text screen of 80 x 25 cells ";
    for (size_t i = 0; i < line.size(); ++i) {
        m[(12 * 80 + 18 + i) * 2] = uint8_t(line[i]);
        m[(12 * 80 + 18 + i) * 2 + 1] = 0x1F;
    }
    return m;
}

// ---- drawing: an indexed canvas with the PC's own glyphs ----------------------------------

struct Canvas {
    int width, height;
    std::vector<uint8_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    void set(int x, int y, int colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = uint8_t(colour);
    }
    void fill(int x1, int y1, int x2, int y2, int colour) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set(x, y, colour);
    }
};

// A font of the PC: glyph rows of 8 pixels, most significant bit leftmost.
struct Font {
    const uint8_t* rows;
    int height;
};
const Font kFont8{&pc::kFont8x8[0][0], 8};
const Font kFont14{&pc::kFont8x14[0][0], 14};
const Font kFont16{&pc::kFont8x16[0][0], 16};

// Text with its top left at (x, y), each glyph pixel drawn as scale x scale.
void drawText(Canvas& c, int x, int y, const std::string& text, int colour, Font font, int scale = 1) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = font.rows + size_t(uint8_t(text[i])) * font.height;
        for (int row = 0; row < font.height; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (glyph[row] & (0x80 >> bit)) {
                    int px = x + int(i * 8 + bit) * scale, py = y + row * scale;
                    c.fill(px, py, px + scale - 1, py + scale - 1, colour);
                }
    }
}

void drawCentredText(Canvas& c, int y, const std::string& text, int colour, Font font, int scale = 1) {
    drawText(c, (c.width - int(text.size()) * 8 * scale) / 2, y, text, colour, font, scale);
}

// Ordered 4 x 4 dither: is a pixel of level 0 <= t <= 1 lit?
bool dithered(int x, int y, double t) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return t * 16 > bayer[y % 4][x % 4] + 0.5;
}

// How a test card lays its levels 0 <= t <= 1 onto the colours it has.
enum class Colours { Two, Ega16, Grey16 };

int levelColour(Colours colours, int x, int y, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (colours) {
        case Colours::Two: return dithered(x, y, t) ? 1 : 0;
        case Colours::Grey16: return int(std::lround(t * 15));
        case Colours::Ega16: {
            static const int ramp[4] = {0, 8, 7, 15};  // black, dark grey, light grey, white
            double scaled = t * 3;
            int step = std::min(int(scaled), 2);
            return ramp[step + (dithered(x, y, scaled - step) ? 1 : 0)];
        }
    }
    return 0;
}

// A test card: a grid, a frame, sixteen bars, a circle holding a grey wedge, resolution
// wedges and two lines of text. pixelAspect: a pixel's width over its height where it is
// shown (0.73 for 640 x 350 on a 4:3 screen), so that the circle comes out round.
Canvas testCard(int width, int height, Colours colours, double pixelAspect, Font font, const std::string& title,
                const std::string& subtitle) {
    Canvas c(width, height);
    int ink = colours == Colours::Two ? 1 : 15;
    int dim = colours == Colours::Two ? 1 : (colours == Colours::Grey16 ? 5 : 8);
    int cell = width / 16;
    for (int x = 0; x < width; x += cell) c.fill(x, 0, x, height - 1, dim);
    for (int y = height % cell / 2; y < height; y += cell) c.fill(0, y, width - 1, y, dim);
    c.fill(0, 0, width - 1, 1, ink);
    c.fill(0, height - 2, width - 1, height - 1, ink);
    c.fill(0, 0, 1, height - 1, ink);
    c.fill(width - 2, 0, width - 1, height - 1, ink);

    // Sixteen bars: the sixteen colours, or sixteen levels.
    int barTop = height * 14 / 100, barBottom = height * 30 / 100;
    for (int i = 0; i < 16; ++i)
        for (int y = barTop; y <= barBottom; ++y)
            for (int x = i * cell; x < (i + 1) * cell; ++x)
                c.set(x, y, colours == Colours::Ega16 ? i : levelColour(colours, x, y, i / 15.0));

    // The circle, with a wedge from black to white across it.
    int cx = width / 2, cy = height * 58 / 100, radius = height * 26 / 100;
    double aspect = 1 / pixelAspect;  // pixels across for one pixel down
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - int(radius * aspect) - 1; x <= cx + int(radius * aspect) + 1; ++x) {
            double d = std::hypot((x - cx) / aspect, double(y - cy));
            if (d > radius) continue;
            bool rim = d > radius - 3;
            double t = (x - (cx - radius * aspect)) / (2 * radius * aspect);
            c.set(x, y, rim ? ink : (y < cy ? levelColour(colours, x, y, t) : levelColour(colours, x, y, 1 - t)));
        }
    c.fill(cx - int(radius * aspect), cy, cx + int(radius * aspect), cy, ink);
    c.fill(cx, cy - radius, cx, cy + radius, ink);

    // Resolution wedges: stripes 1, 2 and 4 pixels wide, left and right of the circle.
    int wedgeTop = cy - radius / 2, wedgeBottom = cy + radius / 2;
    for (int k = 0; k < 3; ++k) {
        int stripe = 1 << k, left = cell / 2 + k * cell, right = width - cell / 2 - (k + 1) * cell;
        for (int y = wedgeTop; y <= wedgeBottom; ++y)
            for (int x = 0; x < cell - 2; ++x) {
                int colour = (x / stripe) % 2 ? 0 : ink;
                c.set(left + x, y, colour);
                c.set(right + x, y, colour);
            }
    }

    drawCentredText(c, height * 3 / 100, title, ink, font);
    int subtitleY = height - height * 4 / 100 - font.height;
    c.fill(cell, subtitleY - 2, width - cell - 1, subtitleY + font.height + 1, 0);
    drawCentredText(c, subtitleY, subtitle, ink, font);
    return c;
}

// One bit plane of a 16-colour canvas, rowBytes a row, most significant bit leftmost.
std::vector<uint8_t> bitPlane(const Canvas& c, int bit, int rowBytes) {
    std::vector<uint8_t> plane(size_t(rowBytes) * c.height, 0);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width && x < rowBytes * 8; ++x)
            if (c.at(x, y) & (1 << bit)) plane[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    return plane;
}

void putWord(std::vector<uint8_t>& bytes, size_t offset, int value) {
    bytes[offset] = uint8_t(value & 0xFF);
    bytes[offset + 1] = uint8_t((value >> 8) & 0xFF);
}

void putLong(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

// ---- text screens: .SCN and .PIX, 4000 bytes of character and attribute -------------------

struct TextScreen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(4000, 0);
    void put(int row, int column, uint8_t character, uint8_t attribute) {
        if (row < 0 || row >= 25 || column < 0 || column >= 80) return;
        cells[size_t(row * 80 + column) * 2] = character;
        cells[size_t(row * 80 + column) * 2 + 1] = attribute;
    }
    void text(int row, int column, const std::string& s, uint8_t attribute) {
        for (size_t i = 0; i < s.size(); ++i) put(row, column + int(i), uint8_t(s[i]), attribute);
    }
    // A double frame from (top, left) to (bottom, right), inclusive, filled with blanks.
    void frame(int top, int left, int bottom, int right, uint8_t attribute) {
        for (int r = top; r <= bottom; ++r)
            for (int col = left; col <= right; ++col) {
                bool edgeRow = r == top || r == bottom, edgeColumn = col == left || col == right;
                uint8_t ch = edgeRow && edgeColumn
                                 ? uint8_t(r == top ? (col == left ? 0xC9 : 0xBB) : (col == left ? 0xC8 : 0xBC))
                             : edgeRow    ? 0xCD
                             : edgeColumn ? 0xBA
                                          : ' ';
                put(r, col, ch, attribute);
            }
    }
};

// A text test card: sixteen background bars, the whole character set, shades.
std::vector<uint8_t> textTestCard() {
    TextScreen s;
    for (int r = 0; r < 25; ++r)
        for (int col = 0; col < 80; ++col) s.put(r, col, ' ', 0x07);
    s.frame(0, 0, 24, 79, 0x1F);
    s.text(0, 29, " qel sample: .SCN ", 0x1E);
    for (int i = 0; i < 16; ++i) {
        for (int r = 2; r <= 5; ++r)
            for (int col = 0; col < 4; ++col) s.put(r, 8 + i * 4 + col, 0xDB, uint8_t(i));
        s.text(6, 9 + i * 4, std::to_string(i), 0x1F);
    }
    s.frame(7, 23, 24 - 1, 56, 0x1B);
    s.text(7, 28, " code page 437 ", 0x1E);
    for (int code = 0; code < 256; ++code) s.put(8 + code / 32, 24 + code % 32, uint8_t(code), 0x1F);
    const uint8_t shades[] = {0xDB, 0xB2, 0xB1, 0xB0, ' '};
    for (int i = 0; i < 5; ++i)
        for (int r = 8; r < 23; ++r) {
            s.put(r, 4 + i * 3, shades[i], 0x0E);
            s.put(r, 5 + i * 3, shades[i], 0x0E);
            s.put(r, 62 + i * 3, shades[4 - i], 0x0B);
            s.put(r, 63 + i * 3, shades[4 - i], 0x0B);
        }
    s.text(17, 26, "80 x 25 cells, 16 colours", 0x1A);
    s.text(19, 26, "The quick brown fox jumps", 0x1F);
    s.text(20, 26, "over the lazy dog. 0123456789", 0x1C);
    return s.cells;
}

// A colour chart: every foreground on every background.
std::vector<uint8_t> colourChart() {
    TextScreen s;
    for (int r = 0; r < 25; ++r)
        for (int col = 0; col < 80; ++col) s.put(r, col, 0xB0, 0x08);
    s.frame(1, 3, 23, 76, 0x70);
    s.text(1, 30, " qel sample: .PIX ", 0x74);
    s.text(3, 10, "foreground 0 - 15 across, background 0 - 7 down", 0x70);
    for (int bg = 0; bg < 8; ++bg) {
        s.text(6 + bg * 2, 6, std::to_string(bg), 0x70);
        for (int fg = 0; fg < 16; ++fg) {
            std::string label = (fg < 10 ? "  " : " ") + std::to_string(fg) + " ";
            s.text(5 + bg * 2, 9 + fg * 4, "    ", uint8_t(bg << 4 | fg));
            s.text(6 + bg * 2, 9 + fg * 4, label, uint8_t(bg << 4 | fg));
        }
    }
    return s.cells;
}

// ---- PCS: four EGA bit planes, 640 x 350 ----------------------------------------------------

std::vector<uint8_t> pcsPicture() {
    Canvas card = testCard(640, 350, Colours::Ega16, 350.0 / 640 * 4 / 3, kFont14, "qel sample: .PCS",
                           "EGA 640 x 350, 16 colours, four bit planes");
    std::vector<uint8_t> file;
    for (int bit = 3; bit >= 0; --bit) {
        std::vector<uint8_t> plane = bitPlane(card, bit, 80);
        file.insert(file.end(), plane.begin(), plane.end());
    }
    return file;
}

// ---- ALB: rectangles and lines about the centre, as text ------------------------------------

std::string albDrawing() {
    std::string out = "0,0,0,0,0\r\n";  // the first record is not drawn
    auto rect = [&out](int x1, int y1, int x2, int y2, int c) {
        out += std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2) +
               "," + std::to_string(c) + "\r\n";
    };
    auto line = [&rect](int x1, int y1, int x2, int y2, int c) { rect(x1, y1, x2, y2, -c); };
    // A grid in dark grey, a frame in light blue.
    for (int x = -320; x < 320; x += 40) line(x, -240, x, 239, 8);
    for (int y = -240; y < 240; y += 40) line(-320, y, 319, y, 8);
    rect(-320, -240, 319, -235, 9);
    rect(-320, 234, 319, 239, 9);
    rect(-320, -240, -315, 239, 9);
    rect(314, -240, 319, 239, 9);
    // Blocky letters Q E L, each stroke a filled rectangle.
    rect(-150, -210, -90, -200, 14);
    rect(-150, -140, -90, -130, 14);
    rect(-150, -210, -140, -130, 14);
    rect(-100, -210, -90, -130, 14);
    rect(-105, -135, -80, -120, 14);
    rect(-30, -210, -20, -130, 10);
    rect(-30, -210, 30, -200, 10);
    rect(-30, -175, 20, -165, 10);
    rect(-30, -140, 30, -130, 10);
    rect(90, -210, 100, -130, 12);
    rect(90, -140, 150, -130, 12);
    // A sunburst of lines in the bright colours about a white square.
    for (int i = 0; i < 72; ++i) {
        double a = i * 3.14159265358979 / 36;
        line(0, 30, int(std::lround(std::cos(a) * 150)), 30 + int(std::lround(std::sin(a) * 110)), 9 + i % 7);
    }
    rect(-20, 15, 19, 44, 15);
    // The fifteen colours as blocks along the bottom.
    for (int i = 1; i <= 15; ++i) rect(-300 + (i - 1) * 40, 170, -300 + i * 40 - 6, 215, i);
    return out;
}

// ---- BLD with PLT: a mode-13 picture and its own palette -------------------------------------

// Entries 1-63 red, 64-126 green, 127-189 blue, 190-252 grey ramps; 253 white, 254 yellow.
std::vector<std::array<uint8_t, 3>> rampPalette() {
    std::vector<std::array<uint8_t, 3>> p(256, {0, 0, 0});
    for (int i = 1; i <= 63; ++i) {
        p[i] = {uint8_t(i), 0, 0};
        p[63 + i] = {0, uint8_t(i), 0};
        p[126 + i] = {0, 0, uint8_t(i)};
        p[189 + i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    }
    p[253] = {63, 63, 63};
    p[254] = {63, 63, 0};
    return p;
}

Canvas rampPicture() {
    Canvas c(320, 200);
    const int firsts[4] = {1, 64, 127, 190};
    for (int band = 0; band < 4; ++band)
        for (int y = 28 + band * 20; y < 44 + band * 20; ++y)
            for (int x = 16; x < 304; ++x) c.set(x, y, firsts[band] + (x - 16) * 63 / 288);
    // Soft rings in the grey ramp, a smooth gradient no 16-colour mode could show.
    for (int y = 112; y < 184; ++y)
        for (int x = 16; x < 304; ++x) {
            double d = std::hypot((x - 160) / 1.6, (y - 148) * 1.0);
            double v = (std::cos(d / 4.0) + 1) / 2 * (1 - std::min(d / 100, 1.0));
            c.set(x, y, 127 + int(v * 62));
        }
    drawCentredText(c, 8, "qel sample: .BLD + .PLT", 254, kFont8);
    drawCentredText(c, 188, "mode 13, 255 colours of its own", 253, kFont8);
    return c;
}

std::vector<uint8_t> pltFile(const std::vector<std::array<uint8_t, 3>>& palette) {
    std::vector<uint8_t> file = {
        0xFD, 0, 0, 0, 0, uint8_t(palette.size() * 3 & 0xFF), uint8_t(palette.size() * 3 >> 8)};
    for (const auto& entry : palette) file.insert(file.end(), entry.begin(), entry.end());
    return file;
}

// ---- VID: four bit planes of 512 x 480, shown in 16 greys -----------------------------------

std::vector<uint8_t> vidPicture() {
    Canvas card =
        testCard(512, 480, Colours::Grey16, 1.0, kFont16, "qel sample: .VID", "512 x 480, four bit planes, 16 greys");
    std::vector<uint8_t> file(32, 0);
    putWord(file, 8, 512);
    putWord(file, 10, 480);
    putWord(file, 12, 4);
    for (int bit = 3; bit >= 0; --bit) {
        std::vector<uint8_t> plane = bitPlane(card, bit, 64);
        file.insert(file.end(), plane.begin(), plane.end());
    }
    return file;
}

// ---- BMP (1, 4, 8 bits a pixel), PCX (one plane), RGB (24 bits) ------------------------------

// 6-bit components as 8-bit ones that the readers take back exactly (upper 6 bits).
uint8_t eightBit(int v) { return uint8_t(v << 2 | v >> 4); }

const std::array<std::array<uint8_t, 3>, 16> kEgaColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// An uncompressed BMP, bottom row first, rows padded to 4 bytes; palette of 6-bit colours.
std::vector<uint8_t> bmpFile(const Canvas& c, int bits, const std::vector<std::array<uint8_t, 3>>& palette) {
    int rowBytes = (c.width * bits + 31) / 32 * 4;
    uint32_t paletteBytes = uint32_t(4u << bits);
    uint32_t dataOffset = 54 + paletteBytes;
    std::vector<uint8_t> file(dataOffset + size_t(rowBytes) * c.height, 0);
    file[0] = 'B';
    file[1] = 'M';
    putLong(file, 2, uint32_t(file.size()));
    putLong(file, 10, dataOffset);
    putLong(file, 14, 40);
    putLong(file, 18, uint32_t(c.width));
    putLong(file, 22, uint32_t(c.height));
    putWord(file, 26, 1);
    putWord(file, 28, bits);
    putLong(file, 34, uint32_t(rowBytes * c.height));
    putLong(file, 38, 2835);
    putLong(file, 42, 2835);
    putLong(file, 46, uint32_t(1 << bits));
    for (size_t i = 0; i < palette.size() && i < size_t(1 << bits); ++i) {
        file[54 + i * 4] = eightBit(palette[i][2]);
        file[55 + i * 4] = eightBit(palette[i][1]);
        file[56 + i * 4] = eightBit(palette[i][0]);
    }
    for (int y = 0; y < c.height; ++y) {
        uint8_t* row = &file[dataOffset + size_t(c.height - 1 - y) * rowBytes];
        for (int x = 0; x < c.width; ++x) {
            int bit = x * bits;
            row[bit / 8] |= uint8_t(c.at(x, y) << (8 - bits - bit % 8));
        }
    }
    return file;
}

std::vector<uint8_t> bmp1() {
    Canvas card =
        testCard(640, 480, Colours::Two, 1.0, kFont16, "qel sample: 1-bit .BMP", "640 x 480, black and white");
    return bmpFile(card, 1, {{0, 0, 0}, {63, 63, 63}});
}

std::vector<uint8_t> bmp4() {
    Canvas card = testCard(640, 480, Colours::Ega16, 1.0, kFont16, "qel sample: 4-bit .BMP", "640 x 480, 16 colours");
    return bmpFile(card, 4, {kEgaColours.begin(), kEgaColours.end()});
}

// A rainbow of 240 hues and 16 greys over a plasma, with a title.
std::vector<uint8_t> bmp8() {
    std::vector<std::array<uint8_t, 3>> palette(256);
    for (int i = 0; i < 240; ++i) {
        double h = i / 40.0;  // six sectors of 40
        int sector = int(h);
        double f = h - sector;
        auto v = [](double x) { return uint8_t(std::lround(x * 63)); };
        std::array<double, 3> rgb;
        switch (sector % 6) {
            case 0: rgb = {1, f, 0}; break;
            case 1: rgb = {1 - f, 1, 0}; break;
            case 2: rgb = {0, 1, f}; break;
            case 3: rgb = {0, 1 - f, 1}; break;
            case 4: rgb = {f, 0, 1}; break;
            default: rgb = {1, 0, 1 - f}; break;
        }
        palette[i] = {v(rgb[0]), v(rgb[1]), v(rgb[2])};
    }
    for (int i = 0; i < 16; ++i) palette[240 + i] = {uint8_t(i * 63 / 15), uint8_t(i * 63 / 15), uint8_t(i * 63 / 15)};
    Canvas c(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            double p = std::sin(x / 23.0) + std::sin(y / 17.0) + std::sin((x + y) / 31.0) +
                       std::sin(std::hypot(x - 160, y - 100) / 13.0);
            c.set(x, y, int((p + 4) / 8 * 240) % 240);
        }
    c.fill(0, 0, 319, 19, 240);
    c.fill(0, 184, 319, 199, 240);
    for (int i = 0; i < 16; ++i) c.fill(i * 20, 184, i * 20 + 19, 199, 240 + i);
    drawCentredText(c, 6, "qel sample: 8-bit .BMP", 255, kFont8);
    return bmpFile(c, 8, palette);
}

// ---- BMP variants: run-length coded, OS/2 header, true colour, bit fields -------------------

// A BMP of any header size (12 for OS/2 1.x) with the rows already coded; entries of the
// palette are 3 bytes in the OS/2 1.x header, else 4. Masks go into the header's own
// fields (52 bytes and more).
std::vector<uint8_t> bmpVariantFile(int headerSize, int width, int height, int bits, uint32_t compression,
                                    const std::vector<uint32_t>& masks,
                                    const std::vector<std::array<uint8_t, 3>>& palette,
                                    const std::vector<uint8_t>& data) {
    std::vector<uint8_t> info(size_t(headerSize), 0);
    putLong(info, 0, uint32_t(headerSize));
    if (headerSize == 12) {
        putWord(info, 4, width), putWord(info, 6, height), putWord(info, 8, 1), putWord(info, 10, bits);
    } else {
        putLong(info, 4, uint32_t(width)), putLong(info, 8, uint32_t(height));
        putWord(info, 12, 1), putWord(info, 14, bits), putLong(info, 16, compression);
        putLong(info, 20, uint32_t(data.size())), putLong(info, 24, 2835), putLong(info, 28, 2835);
        putLong(info, 32, uint32_t(palette.size()));
        for (size_t i = 0; i < masks.size() && 40 + 4 * i + 4 <= info.size(); ++i) putLong(info, 40 + 4 * i, masks[i]);
        if (headerSize >= 108) putLong(info, 56, 0x73524742);  // sRGB
    }
    for (const auto& c : palette) {
        info.insert(info.end(), {eightBit(c[2]), eightBit(c[1]), eightBit(c[0])});
        if (headerSize != 12) info.push_back(0);
    }
    std::vector<uint8_t> file(14, 0);
    file[0] = 'B', file[1] = 'M';
    putLong(file, 2, uint32_t(14 + info.size() + data.size()));
    putLong(file, 10, uint32_t(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Runs of one colour (RLE4: of one nibble) coded bottom row first, an end of line after
// each row and the end of the bitmap after the last.
std::vector<uint8_t> rleRows(const Canvas& c, bool four) {
    std::vector<uint8_t> out;
    for (int y = c.height - 1; y >= 0; --y) {
        for (int x = 0; x < c.width;) {
            int run = 1;
            while (x + run < c.width && run < 255 && c.at(x + run, y) == c.at(x, y)) ++run;
            uint8_t v = c.at(x, y);
            out.insert(out.end(), {uint8_t(run), uint8_t(four ? (v << 4 | v) : v)});
            x += run;
        }
        out.insert(out.end(), {0, 0});
    }
    out.back() = 1;
    return out;
}

// Rows of the canvas at 8 bits a pixel, padded to 4 bytes, bottom first.
std::vector<uint8_t> rows8(const Canvas& c) {
    int stride = (c.width + 3) / 4 * 4;
    std::vector<uint8_t> out(size_t(stride) * c.height, 0);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) out[size_t(c.height - 1 - y) * stride + x] = c.at(x, y);
    return out;
}

// The sunset of the PNG sample as 0xRRGGBB.
uint32_t sunsetAt(int x, int y, int width, int height) {
    double t = y / double(height - 1);
    double r = 40 + 200 * t, g = 90 + 100 * t, b = 220 - 120 * t;
    double sun = std::hypot((x - 0.69 * width) * 0.83, y - 0.33 * height);
    if (sun < 0.15 * height) r = 255, g = 230 - 1.6 * sun * 200 / height, b = 90;
    double hill = 0.7 * height + 18 * std::sin(x / 27.0) + 9 * std::sin(x / 9.0);
    if (y > hill) r = 30 + (y - hill) / 2, g = 110 + 20 * std::sin((x + y) / 6.0), b = 40;
    auto c = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

std::vector<uint8_t> bmpRle8() {
    std::vector<uint8_t> plain = bmp8();
    Canvas c(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) c.set(x, y, plain[54 + 1024 + size_t(199 - y) * 320 + x]);
    std::vector<std::array<uint8_t, 3>> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(plain[56 + 4 * i] >> 2), uint8_t(plain[55 + 4 * i] >> 2),
                      uint8_t(plain[54 + 4 * i] >> 2)};
    return bmpVariantFile(40, 320, 200, 8, 1, {}, palette, rleRows(c, false));
}

std::vector<uint8_t> bmpRle4() {
    Canvas card = testCard(640, 480, Colours::Ega16, 1.0, kFont16, "qel sample: RLE4 .BMP",
                           "640 x 480, 16 colours, run-length coded");
    return bmpVariantFile(40, 640, 480, 4, 2, {}, {kEgaColours.begin(), kEgaColours.end()}, rleRows(card, true));
}

std::vector<uint8_t> bmpOs2() {
    Canvas card = testCard(640, 350, Colours::Ega16, 1.0, kFont14, "qel sample: OS/2 .BMP",
                           "640 x 350, 16 colours, 8 bits a pixel");
    return bmpVariantFile(12, 640, 350, 8, 0, {}, {kEgaColours.begin(), kEgaColours.end()}, rows8(card));
}

// The sunset at 24 bits, top row first.
std::vector<uint8_t> bmp24() {
    const int w = 640, h = 480;
    std::vector<uint8_t> data;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = sunsetAt(x, y, w, h);
            data.insert(data.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
        }
    return bmpVariantFile(40, w, -h, 24, 0, {}, {}, data);
}

// The sunset at 16 bits of 5-6-5 fields, in a 124-byte header.
std::vector<uint8_t> bmp16() {
    const int w = 320, h = 200;
    std::vector<uint8_t> data;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = sunsetAt(x, y, w, h);
            uint16_t p = uint16_t(((v >> 19) & 0x1F) << 11 | ((v >> 10) & 0x3F) << 5 | ((v >> 3) & 0x1F));
            data.insert(data.end(), {uint8_t(p), uint8_t(p >> 8)});
        }
    return bmpVariantFile(124, w, h, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {}, data);
}

// The sunset at 32 bits with alpha fading to the right, composed over black when shown.
std::vector<uint8_t> bmp32() {
    const int w = 320, h = 200;
    std::vector<uint8_t> data;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = sunsetAt(x, y, w, h);
            data.insert(data.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(255 - x * 255 / (w - 1))});
        }
    return bmpVariantFile(108, w, h, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, {}, data);
}

// A one-plane PCX, 640 x 480, each row run-length coded on its own.
std::vector<uint8_t> pcxPicture() {
    Canvas card =
        testCard(640, 480, Colours::Two, 1.0, kFont16, "qel sample: .PCX", "640 x 480, one plane, run-length coded");
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;  // manufacturer
    file[1] = 5;   // version
    file[2] = 1;   // run-length coding
    file[3] = 1;   // bits a pixel
    putWord(file, 8, 639);
    putWord(file, 10, 479);
    putWord(file, 12, 96);
    putWord(file, 14, 96);
    file[16 + 3] = file[16 + 4] = file[16 + 5] = 255;  // colour 1 white
    file[65] = 1;                                      // planes
    putWord(file, 66, 80);
    putWord(file, 68, 1);
    std::vector<uint8_t> plane = bitPlane(card, 0, 80);
    for (int y = 0; y < 480; ++y) {
        const uint8_t* row = &plane[size_t(y) * 80];
        for (int x = 0; x < 80;) {
            int run = 1;
            while (x + run < 80 && run < 63 && row[x + run] == row[x]) ++run;
            if (run > 1 || row[x] >= 0xC0) file.push_back(uint8_t(0xC0 | run));
            file.push_back(row[x]);
            x += run;
        }
    }
    return file;
}

// 24-bit colour, 320 x 200: hues across, from full colour at the top to grey at the bottom.
std::vector<uint8_t> rgbPicture() {
    const int width = 320, height = 200;
    std::vector<uint8_t> file(4, 0);
    putWord(file, 0, width);
    putWord(file, 2, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double h = x * 6.0 / width, s = 1 - y / double(height - 1);
            int sector = std::min(int(h), 5);
            double f = h - sector, q = 1 - f;
            double rgb[6][3] = {{1, f, 0}, {q, 1, 0}, {0, 1, f}, {0, q, 1}, {f, 0, 1}, {1, 0, q}};
            for (double component : rgb[sector]) {
                double v = component * s + 0.6 * (1 - s);
                file.push_back(uint8_t(std::lround(v * 255)));
            }
        }
    return file;
}

// ---- PNG (palette and true colour, through libpng), GIF and JPEG (written by hand) --------

std::vector<uint8_t> pngFile(int width, int height, uint32_t format, const uint8_t* pixels,
                             const std::vector<uint8_t>& colourMap = {}) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = format;
    image.colormap_entries = uint32_t(colourMap.size() / 3);
    png_alloc_size_t size = 0;
    const void* map = colourMap.empty() ? nullptr : colourMap.data();
    std::vector<uint8_t> file;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, map)) {
        file.resize(size);
        if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels, 0, map)) size = 0;
    }
    if (size == 0) {
        std::fprintf(stderr, "make_samples: libpng: %s\n", image.message);
        writeFailed = true;
    }
    file.resize(size);
    return file;
}

std::vector<uint8_t> colourMap8(const std::vector<std::array<uint8_t, 3>>& palette) {
    std::vector<uint8_t> map;
    for (const auto& c : palette) map.insert(map.end(), {eightBit(c[0]), eightBit(c[1]), eightBit(c[2])});
    return map;
}

// A version-5 PCX: the header, then each line of all its planes run-length coded (runs
// end with the line), then the 256-colour palette after its 0Ch byte when given.
std::vector<uint8_t> pcxFile(int width, int height, int bits, int planes, int bytesPerLine,
                             const std::vector<uint8_t>& lines, const std::vector<uint8_t>& map16,
                             const std::vector<uint8_t>& palette256 = {}, int version = 5) {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10, file[1] = uint8_t(version), file[2] = 1, file[3] = uint8_t(bits);
    putWord(file, 8, width - 1);
    putWord(file, 10, height - 1);
    putWord(file, 12, 96);
    putWord(file, 14, 96);
    std::copy(map16.begin(), map16.begin() + std::min<size_t>(48, map16.size()), file.begin() + 16);
    file[65] = uint8_t(planes);
    putWord(file, 66, bytesPerLine);
    putWord(file, 68, 1);
    const size_t lineBytes = size_t(bytesPerLine) * planes;
    for (size_t start = 0; start + lineBytes <= lines.size(); start += lineBytes) {
        for (size_t x = 0; x < lineBytes;) {
            size_t run = 1;
            while (x + run < lineBytes && run < 63 && lines[start + x + run] == lines[start + x]) ++run;
            if (run > 1 || lines[start + x] >= 0xC0) file.push_back(uint8_t(0xC0 | run));
            file.push_back(lines[start + x]);
            x += run;
        }
    }
    if (!palette256.empty()) {
        file.push_back(0x0C);
        file.insert(file.end(), palette256.begin(), palette256.end());
    }
    return file;
}

// A card of 2^planes EGA colours in that many planes of one bit, 640 x 480.
std::vector<uint8_t> pcxPlanes(int planes) {
    int colours = 1 << planes;
    std::string title = "qel sample: " + std::to_string(colours) + "-colour .PCX";
    std::string subtitle = "640 x 480, " + std::to_string(planes) + " planes of one bit";
    Canvas card = testCard(640, 480, Colours::Ega16, 1.0, kFont16, title, subtitle);
    // Fewer colours: white stays the last, the others wrap.
    for (uint8_t& p : card.pixels) p = p == 15 ? uint8_t(colours - 1) : uint8_t(p % colours);
    std::vector<std::array<uint8_t, 3>> palette(kEgaColours.begin(), kEgaColours.begin() + colours);
    palette.back() = kEgaColours[15];
    std::vector<uint8_t> lines;
    std::vector<std::vector<uint8_t>> bitPlanes;
    for (int p = 0; p < planes; ++p) bitPlanes.push_back(bitPlane(card, p, 80));
    for (int y = 0; y < 480; ++y)
        for (int p = 0; p < planes; ++p)
            lines.insert(lines.end(), &bitPlanes[p][size_t(y) * 80], &bitPlanes[p][size_t(y) * 80] + 80);
    return pcxFile(640, 480, 1, planes, 80, lines, colourMap8(palette));
}

// The 16-colour card packed two pixels a byte in one plane.
std::vector<uint8_t> pcxPacked16() {
    Canvas card =
        testCard(640, 480, Colours::Ega16, 1.0, kFont16, "qel sample: 4-bit .PCX", "640 x 480, one plane of 4 bits");
    std::vector<uint8_t> lines;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; x += 2) lines.push_back(uint8_t(card.at(x, y) << 4 | card.at(x + 1, y)));
    return pcxFile(640, 480, 4, 1, 320, lines, colourMap8({kEgaColours.begin(), kEgaColours.end()}));
}

// Rings in the four colours of a CGA palette (bright cyan, magenta, white on black), the
// header holding the CGA setting as the programs of its time wrote it.
std::vector<uint8_t> pcxCga() {
    std::vector<uint8_t> lines;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 4) {
            uint8_t b = 0;
            for (int i = 0; i < 4; ++i) b = uint8_t(b << 2 | rings(x + i, y, 320, 200, 4));
            lines.push_back(b);
        }
    return pcxFile(320, 200, 2, 1, 80, lines, {0x00, 0, 0, 0x60}, {}, 2);
}

// The ramps of the .BLD sample in one plane of 8 bits, the palette at the end.
std::vector<uint8_t> pcx256() {
    Canvas c = rampPicture();
    c.fill(0, 0, 319, 20, 0);
    drawCentredText(c, 8, "qel sample: 256-colour .PCX", 254, kFont8);
    return pcxFile(320, 200, 8, 1, 320, c.pixels, {}, colourMap8(rampPalette()));
}

// The hues of the .RGB sample in planes of red, green and blue, and alpha when asked:
// fading out to the left, over black.
std::vector<uint8_t> pcxTrueColour(bool alpha) {
    std::vector<uint8_t> rgb = rgbPicture();
    rgb.erase(rgb.begin(), rgb.begin() + 4);
    int planes = alpha ? 4 : 3;
    std::vector<uint8_t> lines;
    for (int y = 0; y < 200; ++y)
        for (int p = 0; p < planes; ++p)
            for (int x = 0; x < 320; ++x)
                lines.push_back(p < 3 ? rgb[(size_t(y) * 320 + x) * 3 + p] : uint8_t(x * 255 / 319));
    return pcxFile(320, 200, 8, planes, 320, lines, {});
}

std::vector<uint8_t> png16() {
    Canvas card = testCard(640, 480, Colours::Ega16, 1.0, kFont16, "qel sample: 16-colour .PNG", "640 x 480, mode 12");
    return pngFile(640, 480, PNG_FORMAT_RGB_COLORMAP, card.pixels.data(),
                   colourMap8({kEgaColours.begin(), kEgaColours.end()}));
}

// True colour, 320 x 200: a sky over hills under a sun, far more than 256 colours.
std::vector<uint8_t> pngPhoto() {
    const int width = 320, height = 200;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double t = y / double(height - 1);
            double r = 40 + 200 * t, g = 90 + 100 * t, b = 220 - 120 * t;
            double sun = std::hypot((x - 220.0) * 0.83, y - 67.0);
            if (sun < 30) r = 255, g = 230 - 1.6 * sun, b = 90;
            double hill = 140 + 18 * std::sin(x / 27.0) + 9 * std::sin(x / 9.0);
            if (y > hill) r = 30 + (y - hill) / 2, g = 110 + 20 * std::sin((x + y) / 6.0), b = 40;
            for (double v : {r, g, b}) rgb.push_back(uint8_t(std::clamp(v, 0.0, 255.0)));
        }
    return pngFile(width, height, PNG_FORMAT_RGB, rgb.data());
}

// A GIF of 8-bit codes without compression: every pixel is its own code of 9 bits, and a
// clear code comes before the table would grow past 9 bits.
std::vector<uint8_t> gifFile(const Canvas& c, const std::vector<std::array<uint8_t, 3>>& palette) {
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](int v) { file.insert(file.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)}); };
    word(c.width);
    word(c.height);
    file.insert(file.end(), {0xF7, 0, 0});  // global table of 256 entries
    for (int i = 0; i < 256; ++i) {
        const auto& e = i < int(palette.size()) ? palette[i] : std::array<uint8_t, 3>{};
        file.insert(file.end(), {eightBit(e[0]), eightBit(e[1]), eightBit(e[2])});
    }
    file.push_back(0x2C);
    word(0);
    word(0);
    word(c.width);
    word(c.height);
    file.insert(file.end(), {0, 8});  // no local table; minimum code size 8
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    auto code = [&](int v) {
        bits |= uint32_t(v) << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8) data.push_back(uint8_t(bits));
    };
    const int kClear = 256, kEnd = 257;
    for (size_t i = 0; i < c.pixels.size(); ++i) {
        if (i % 254 == 0) code(kClear);  // 258 + 253 entries: still 9-bit codes
        code(c.pixels[i]);
    }
    code(kEnd);
    if (count > 0) data.push_back(uint8_t(bits));
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        file.push_back(uint8_t(n));
        file.insert(file.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    file.insert(file.end(), {0, 0x3B});
    return file;
}

std::vector<uint8_t> gifCard() {
    Canvas card =
        testCard(320, 200, Colours::Ega16, 200.0 / 320 * 4 / 3, kFont8, "qel sample: .GIF", "320 x 200, 16 colours");
    return gifFile(card, {kEgaColours.begin(), kEgaColours.end()});
}

// A baseline JPEG of flat 8 x 8 blocks, written by hand: each block's colour is its DC
// coefficient alone (quantiser 8, so a level v codes as v - 128), every AC run an EOB.
std::vector<uint8_t> jpegMosaic() {
    const int width = 320, height = 200, blocksX = width / 8, blocksY = height / 8;
    std::vector<uint8_t> file = {0xFF, 0xD8,  // SOI, and a JFIF header: YCbCr
                                 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    auto marker = [&](uint8_t code, const std::vector<uint8_t>& body) {
        file.insert(file.end(), {0xFF, code, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)});
        file.insert(file.end(), body.begin(), body.end());
    };
    std::vector<uint8_t> quantiser(65, 8);
    quantiser[0] = 0;  // 8-bit table 0
    marker(0xDB, quantiser);
    marker(0xC0, {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 3, 1, 0x11, 0, 2, 0x11,
                  0, 3, 0x11, 0});
    // The usual DC table (categories 0 to 11), and an AC table that holds only EOB.
    std::vector<uint8_t> dc = {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0,  0, 0,
                               0,    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    marker(0xC4, dc);
    marker(0xC4, {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    marker(0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});

    const int dcLength[12] = {2, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9};
    const int dcCode[12] = {0, 2, 3, 4, 5, 6, 14, 30, 62, 126, 254, 510};
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1);
            if (++count == 8) {
                file.push_back(uint8_t(bits));
                if (uint8_t(bits) == 0xFF) file.push_back(0);  // stuffed
                bits = 0;
                count = 0;
            }
        }
    };
    int previous[3] = {0, 0, 0};
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            // The hue chart of the RGB sample, one colour a block.
            double h = (bx + 0.5) * 6.0 / blocksX, sat = 1 - by / double(blocksY - 1);
            int sector = std::min(int(h), 5);
            double f = h - sector, q = 1 - f;
            double hues[6][3] = {{1, f, 0}, {q, 1, 0}, {0, 1, f}, {0, q, 1}, {f, 0, 1}, {1, 0, q}};
            double r = 255 * (hues[sector][0] * sat + 0.6 * (1 - sat));
            double g = 255 * (hues[sector][1] * sat + 0.6 * (1 - sat));
            double b = 255 * (hues[sector][2] * sat + 0.6 * (1 - sat));
            double ycc[3] = {0.299 * r + 0.587 * g + 0.114 * b, 128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
                             128 + 0.5 * r - 0.418688 * g - 0.081312 * b};
            for (int c = 0; c < 3; ++c) {
                int level = std::clamp(int(std::lround(ycc[c])), 0, 255) - 128;
                int diff = level - previous[c];
                previous[c] = level;
                int magnitude = std::abs(diff), category = 0;
                while (magnitude >> category) ++category;
                put(uint32_t(dcCode[category]), dcLength[category]);
                if (category > 0) put(uint32_t(diff < 0 ? diff + (1 << category) - 1 : diff), category);
                put(0, 1);  // EOB
            }
        }
    if (count > 0) put(0xFF, 8 - count);  // pad with ones
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    writeFile(dir / "RINGS.V13", screenImage(0xA000, mode13()));
    writeFile(dir / "RINGS.V11", screenImage(0xA000, mode11()));
    writeFile(dir / "RINGS.V01", screenImage(0xB800, cga(2)));
    writeFile(dir / "RINGS.V02", screenImage(0xB800, cga(1)));
    writeFile(dir / "TEXT.V00", screenImage(0xB800, textScreen()));
    writeFile(dir / "CARD.SCN", textTestCard());
    writeFile(dir / "CHART.PIX", colourChart());
    writeFile(dir / "CARD.PCS", pcsPicture());
    writeFile(dir / "SHAPES.ALB", albDrawing());
    writeFile(dir / "RAMPS.BLD", screenImage(0xA000, rampPicture().pixels));
    writeFile(dir / "RAMPS.PLT", pltFile(rampPalette()));
    writeFile(dir / "CARD.VID", vidPicture());
    writeFile(dir / "CARD1.BMP", bmp1());
    writeFile(dir / "CARD4.BMP", bmp4());
    writeFile(dir / "PLASMA8.BMP", bmp8());
    writeFile(dir / "PLASMARL.BMP", bmpRle8());
    writeFile(dir / "CARDRLE4.BMP", bmpRle4());
    writeFile(dir / "CARDOS2.BMP", bmpOs2());
    writeFile(dir / "SUNSET24.BMP", bmp24());
    writeFile(dir / "SUNSET16.BMP", bmp16());
    writeFile(dir / "SUNSET32.BMP", bmp32());
    writeFile(dir / "CARD.PCX", pcxPicture());
    writeFile(dir / "EGA4.PCX", pcxPlanes(2));
    writeFile(dir / "EGA8.PCX", pcxPlanes(3));
    writeFile(dir / "EGA16.PCX", pcxPlanes(4));
    writeFile(dir / "PACKED16.PCX", pcxPacked16());
    writeFile(dir / "CGA4.PCX", pcxCga());
    writeFile(dir / "RAMPS256.PCX", pcx256());
    writeFile(dir / "HUES24.PCX", pcxTrueColour(false));
    writeFile(dir / "HUES32.PCX", pcxTrueColour(true));
    writeFile(dir / "SPECTRUM.RGB", rgbPicture());
    writeFile(dir / "CARD16.PNG", png16());
    writeFile(dir / "SUNSET.PNG", pngPhoto());
    writeFile(dir / "CARD.GIF", gifCard());
    writeFile(dir / "MOSAIC.JPG", jpegMosaic());
    return writeFailed ? 1 : 0;
}
