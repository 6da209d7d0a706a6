// SPDX-License-Identifier: MIT
// Writes one sample picture of each type qel reads into a folder, so that a new user
// sees every reader at work: make_samples DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    writeFile(dir / "RINGS.V13", screenImage(0xA000, mode13()));
    writeFile(dir / "RINGS.V11", screenImage(0xA000, mode11()));
    writeFile(dir / "RINGS.V01", screenImage(0xB800, cga(2)));
    writeFile(dir / "RINGS.V02", screenImage(0xB800, cga(1)));
    writeFile(dir / "TEXT.V00", screenImage(0xB800, textScreen()));
    return 0;
}
