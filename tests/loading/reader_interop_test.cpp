// SPDX-License-Identifier: MIT
// BMP and PCX files written by standard tools (ImageMagick, netpbm), shown headless
// and compared with the tool's own decoding of the same file, pixel by pixel, at the
// place the reader puts them. Skipped when the tools are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/qel_run.h"

namespace {

using testing_support::Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

int Sh(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// A binary PPM (maxval 255) as Image.
Image ReadPpm(const std::string& path) {
    std::string bytes = ReadHostFile(path);
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) return {};
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return image;
}

void WritePpm(const std::string& path, int width, int height, uint32_t (*colour)(int, int, int, int)) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y, width, height);
            out.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
        }
}

// Smooth areas of many colours, and edges: what quantising makes palettes of.
uint32_t Colourful(int x, int y, int w, int h) {
    double cx = x / double(w) - 0.4, cy = y / double(h) - 0.6;
    uint32_t r = uint32_t(127 + 127 * std::sin(std::hypot(cx, cy) * 19));
    uint32_t g = uint32_t(255 * x / std::max(1, w - 1));
    uint32_t b = uint32_t((x * 3 + y * 5) % 256);
    return (r << 16) | (g << 8) | b;
}
uint32_t BlackAndWhite(int x, int y, int w, int h) {
    double cx = x / double(w) - 0.5, cy = y / double(h) - 0.5;
    return (std::sin(std::hypot(cx, cy) * 40) + (x % 7 == 0) > 0.3) ? 0xFFFFFF : 0;
}

// An 8-bit component as the screen shows it: its upper 6 bits, widened again.
uint32_t Shown(uint32_t rgb) {
    auto e = [](uint32_t c) {
        uint32_t v = c >> 2;
        return (v << 2) | (v >> 4);
    };
    return (e(rgb >> 16 & 0xFF) << 16) | (e(rgb >> 8 & 0xFF) << 8) | e(rgb & 0xFF);
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

Image Show(const TempDir& dir, const std::string& file) {
    auto run =
        RunQel({"--frontend", "headless", "--tmp", dir.path(), "--keys", "{Shot:" + (dir / "shot.png") + "}x", file});
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadPng(dir / "shot.png");
}

struct BmpCase {
    std::string what;
    int width, height, bits;
    bool imageMagick;  // else netpbm
    int screenWidth, screenHeight;
};

TEST(ReaderInterop, BmpFilesOfStandardToolsShowTheirPixelsAndPalette) {
    if (!Have("convert") || !Have("ppmtobmp")) GTEST_SKIP() << "needs ImageMagick and netpbm";
    const BmpCase cases[] = {
        {"netpbm 1 bit, odd width", 301, 117, 1, false, 640, 480},
        {"netpbm 4 bits, odd width", 333, 211, 4, false, 640, 480},
        {"netpbm 8 bits, odd width", 201, 133, 8, false, 320, 200},
        {"netpbm 8 bits, the whole screen", 320, 200, 8, false, 320, 200},
        {"ImageMagick 1 bit, the whole screen", 640, 480, 1, true, 640, 480},
        {"ImageMagick 4 bits, odd width", 77, 45, 4, true, 640, 480},
        {"ImageMagick 4 bits, larger than the screen", 701, 533, 4, true, 640, 480},
        {"ImageMagick 8 bits, larger than the screen", 401, 257, 8, true, 320, 200},
        {"netpbm 1 bit, only taller than the screen", 600, 500, 1, false, 640, 480},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string source = dir / "source.ppm", bmp = dir / "PIC.BMP", decoded = dir / "decoded.ppm";
        WritePpm(source, c.width, c.height, c.bits == 1 ? BlackAndWhite : Colourful);
        int colours = 1 << c.bits;
        if (c.imageMagick) {
            // Uncompressed: ImageMagick would write 8 bits run-length coded, which the
            // reader takes as uncompressed rows.
            ASSERT_EQ(Sh("convert " + source + " -colors " + std::to_string(colours) + " -compress none BMP3:" + bmp),
                      0);
        } else {
            ASSERT_EQ(Sh("convert " + source + " -colors " + std::to_string(colours) + " " + dir / "q.ppm"), 0);
            ASSERT_EQ(Sh("ppmtobmp -bpp " + std::to_string(c.bits) + " " + dir / "q.ppm" + " > " + bmp), 0);
        }
        std::string file = ReadHostFile(bmp);
        ASSERT_GE(file.size(), 54u);
        ASSERT_EQ(Le(file, 28, 2), uint32_t(c.bits)) << "the tool chose another depth";
        ASSERT_EQ(Le(file, 10, 4), uint32_t(54 + 4 * colours)) << "the tool wrote a short palette";
        ASSERT_EQ(Le(file, 30, 4), 0u) << "the tool compressed the rows";
        ASSERT_EQ(Sh("convert " + bmp + " -depth 8 ppm:" + decoded), 0);
        Image want = ReadPpm(decoded);
        ASSERT_EQ(want.width, c.width);
        ASSERT_EQ(want.height, c.height);

        Image shot = Show(dir, bmp);
        ASSERT_EQ(shot.width, c.screenWidth);
        ASSERT_EQ(shot.height, c.screenHeight);
        int sw = c.screenWidth, sh = c.screenHeight;
        int minX = int(std::nearbyint((sw - 1 - c.width) / 2.0)), maxX = minX + c.width - 1;
        int minY = int(std::nearbyint((sh - 1 - c.height) / 2.0)), maxY = minY + c.height - 1;
        bool scaled = c.width > sw || c.height > sh;
        // The screen pixel of each logical point; of several on one pixel the last drawn
        // stays (columns left to right, rows bottom first).
        std::vector<int> columnOf(static_cast<size_t>(sw), -1), rowOf(static_cast<size_t>(sh), -1);
        for (int x = 0; x < c.width; ++x) {
            int sx = scaled ? int(std::nearbyint(double(x) * (sw - 1) / (maxX - minX))) : minX + x;
            if (sx >= 0 && sx < sw) columnOf[size_t(sx)] = x;
        }
        for (int ly = minY; ly <= maxY; ++ly) {
            int sy = scaled ? int(std::nearbyint(double(maxY - ly) * (sh - 1) / (maxY - minY))) : sh - 1 - ly;
            if (sy >= 0 && sy < sh) rowOf[size_t(sy)] = maxY - ly;  // the picture's row, top = 0
        }
        int compared = 0;
        for (int sy = 0; sy < sh; ++sy)
            for (int sx = 0; sx < sw; ++sx) {
                if (rowOf[size_t(sy)] < 0 || columnOf[size_t(sx)] < 0) continue;
                ASSERT_EQ(shot.at(sx, sy), Shown(want.at(columnOf[size_t(sx)], rowOf[size_t(sy)])))
                    << "screen " << sx << "," << sy;
                ++compared;
            }
        EXPECT_EQ(compared, std::min(c.width, sw) * std::min(c.height, sh));
        if (!scaled && minX > 0) {
            // Left of the picture the cleared screen: colour 0 of the file's palette.
            uint32_t first =
                (uint32_t(uint8_t(file[56])) << 16) | (uint32_t(uint8_t(file[55])) << 8) | uint8_t(file[54]);
            EXPECT_EQ(shot.at(minX - 1, sh - 1 - minY), Shown(first)) << "left of the picture";
        }
    }
}

TEST(ReaderInterop, OnePlanePcxFilesOfStandardToolsShowTheirPixels) {
    if (!Have("convert") || !Have("ppmtopcx") || !Have("pcxtoppm")) GTEST_SKIP() << "needs ImageMagick and netpbm";
    struct Case {
        std::string what;
        int width, height;
        bool imageMagick;
    } cases[] = {
        {"netpbm, odd width", 333, 217, false},
        {"ImageMagick, the whole screen", 640, 480, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string source = dir / "source.ppm", pcx = dir / "PIC.PCX", decoded = dir / "decoded.ppm";
        WritePpm(source, c.width, c.height, BlackAndWhite);
        if (c.imageMagick) {
            // From a palette picture of two colours ImageMagick writes one plane of 1 bit.
            ASSERT_EQ(Sh("convert " + source + " " + dir / "two.gif"), 0);
            ASSERT_EQ(Sh("convert " + dir / "two.gif" + " PCX:" + pcx), 0);
        } else {
            ASSERT_EQ(Sh("ppmtopcx " + source + " > " + pcx), 0);
        }
        std::string file = ReadHostFile(pcx);
        ASSERT_GE(file.size(), 128u);
        ASSERT_EQ(uint8_t(file[65]), 1) << "one plane";
        ASSERT_EQ(uint8_t(file[3]), 1) << "one bit a pixel";
        // The reader shows a set bit white: the comparison holds for files whose colour
        // map says so. netpbm decodes by that map (ImageMagick's own reader does not).
        ASSERT_EQ(file.substr(16, 6), std::string("\0\0\0\xFF\xFF\xFF", 6));
        ASSERT_EQ(Sh("pcxtoppm " + pcx + " > " + decoded), 0);
        Image want = ReadPpm(decoded);
        ASSERT_EQ(want.width, c.width);

        Image shot = Show(dir, pcx);
        ASSERT_EQ(shot.width, 640);
        ASSERT_EQ(shot.height, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint32_t expected = x < c.width && y < c.height ? want.at(x, y) : 0;
                if (x >= c.width && x < (int(Le(file, 66, 2)) * 8)) continue;  // the line's padding bits
                ASSERT_EQ(shot.at(x, y), expected) << x << "," << y;
            }
    }
}

}  // namespace
