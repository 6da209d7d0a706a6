// SPDX-License-Identifier: MIT
// Writes one sample picture of each type qel reads into a folder, so that a new user
// sees every reader at work: make_samples DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
}

// A screen image: FDh, segment, offset 0, length, then the video memory bytes.
std::vector<uint8_t> screenImage(uint16_t segment, const std::vector<uint8_t>& memory) {
    std::vector<uint8_t> file(7 + memory.size());
    const uint8_t header[7] = {0xFD, uint8_t(segment & 0xFF), uint8_t(segment >> 8), 0, 0,
                               uint8_t(memory.size() & 0xFF), uint8_t(memory.size() >> 8)};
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

// ---- BMP, PCX and RGB samples ---------------------------------------------------

void put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, size_t at, int v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, (v >> 16) & 0xFFFF);
}

struct Colour8 {
    uint8_t r, g, b;
};

// An uncompressed BMP: palette of 2^bits entries, rows bottom first, padded to 4 bytes.
template <typename Index>
std::vector<uint8_t> bmp(int bits, int w, int h, const std::vector<Colour8>& palette, Index index) {
    int entries = 1 << bits, rowBytes = (w * bits + 31) / 32 * 4;
    std::vector<uint8_t> f(54 + entries * 4 + size_t(rowBytes) * h);
    f[0] = 'B', f[1] = 'M';
    put32(f, 2, int(f.size()));
    put32(f, 10, 54 + entries * 4);
    put32(f, 14, 40);
    put32(f, 18, w);
    put32(f, 22, h);
    put16(f, 26, 1);
    put16(f, 28, bits);
    put32(f, 34, rowBytes * h);
    put32(f, 38, 2835);
    put32(f, 42, 2835);
    for (size_t i = 0; i < palette.size() && i < size_t(entries); ++i) {
        f[54 + i * 4] = palette[i].b, f[55 + i * 4] = palette[i].g, f[56 + i * 4] = palette[i].r;
    }
    uint8_t* rows = f.data() + 54 + entries * 4;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            int bit = x * bits;
            rows[row * rowBytes + bit / 8] |= uint8_t(index(x, h - 1 - row) << (8 - bits - bit % 8));
        }
    return f;
}

// A colour of the hue circle, h in 0..1, at brightness v.
Colour8 hue(double h, double v) {
    double r = std::clamp(std::fabs(h * 6 - 3) - 1, 0.0, 1.0), g = std::clamp(2 - std::fabs(h * 6 - 2), 0.0, 1.0),
           b = std::clamp(2 - std::fabs(h * 6 - 4), 0.0, 1.0);
    return {uint8_t(r * v * 255), uint8_t(g * v * 255), uint8_t(b * v * 255)};
}

// 256 colours, 320 x 200: rings over a circle of hues in eight brightnesses.
std::vector<uint8_t> wheelBmp() {
    std::vector<Colour8> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(hue((i % 32) / 32.0, 0.3 + 0.7 * (i / 32) / 7.0));
    return bmp(8, 320, 200, palette, [](int x, int y) {
        double a = std::atan2(y - 100.0, (x - 160.0) * 1.2) / (2 * std::numbers::pi) + 0.5;
        return (int(a * 32) % 32) + 32 * rings(x, y, 320, 200, 8);
    });
}

// 16 colours, 640 x 480: the rings in a palette of its own from deep blue to gold.
std::vector<uint8_t> ringsBmp() {
    std::vector<Colour8> palette;
    for (int i = 0; i < 16; ++i) palette.push_back({uint8_t(i * 16), uint8_t(40 + i * 12), uint8_t(200 - i * 12)});
    return bmp(4, 640, 480, palette, [](int x, int y) { return rings(x, y, 640, 480, 16); });
}

// 2 colours, 501 x 361 (centred, an odd width): a moire of two circle sets, navy on cream.
std::vector<uint8_t> moireBmp() {
    return bmp(1, 501, 361, {{250, 240, 210}, {20, 30, 90}}, [](int x, int y) {
        double a = std::hypot(x - 180.0, y - 170.0), b = std::hypot(x - 320.0, y - 190.0);
        return (int(a / 6) + int(b / 6)) % 2;
    });
}

// One plane of 640 x 480, run-length coded: the rings in black and white.
std::vector<uint8_t> ringsPcx() {
    std::vector<uint8_t> f(128);
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 1;
    put16(f, 8, 639);
    put16(f, 10, 479);
    put16(f, 12, 96);
    put16(f, 14, 96);
    f[19] = f[20] = f[21] = 255;  // colour 1 white
    f[65] = 1;
    put16(f, 66, 80);
    put16(f, 68, 1);
    for (int y = 0; y < 480; ++y) {
        std::vector<uint8_t> row(80);
        for (int x = 0; x < 640; ++x)
            if (rings(x, y, 640, 480, 3) == 1 || (rings(x, y, 640, 480, 3) == 2 && (x + y) % 2))
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        for (size_t i = 0; i < row.size();) {
            size_t n = 1;
            while (i + n < row.size() && row[i + n] == row[i] && n < 63) ++n;
            if (n > 1 || row[i] > 191) f.push_back(uint8_t(0xC0 | n));
            f.push_back(row[i]);
            i += n;
        }
    }
    return f;
}

// 24 bits, 320 x 200: a sky over hills, shown in 64 colours.
std::vector<uint8_t> skyRgb() {
    std::vector<uint8_t> f(4);
    put16(f, 0, 320);
    put16(f, 2, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            double hill = 130 + 25 * std::sin(x / 37.0) + 12 * std::sin(x / 11.0 + 1);
            Colour8 c = y > hill ? Colour8{uint8_t(40 + (y - hill)), uint8_t(150 - (y - hill) / 2), 40}
                                 : Colour8{uint8_t(20 + y / 2), uint8_t(90 + y), 255};
            if (std::hypot(x - 250.0, y - 45.0) < 18) c = {255, 230, 80};
            f.insert(f.end(), {c.r, c.g, c.b});
        }
    return f;
}

// ---- end of the BMP, PCX and RGB samples ----------------------------------------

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    writeFile(dir / "WHEEL8.BMP", wheelBmp());
    writeFile(dir / "RINGS4.BMP", ringsBmp());
    writeFile(dir / "MOIRE1.BMP", moireBmp());
    writeFile(dir / "RINGS.PCX", ringsPcx());
    writeFile(dir / "SKY.RGB", skyRgb());
    writeFile(dir / "RINGS.V13", screenImage(0xA000, mode13()));
    writeFile(dir / "RINGS.V11", screenImage(0xA000, mode11()));
    writeFile(dir / "RINGS.V01", screenImage(0xB800, cga(2)));
    writeFile(dir / "RINGS.V02", screenImage(0xB800, cga(1)));
    writeFile(dir / "TEXT.V00", screenImage(0xB800, textScreen()));
    return 0;
}
