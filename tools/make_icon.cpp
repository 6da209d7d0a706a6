// SPDX-License-Identifier: MIT
// Draws qel's icon, a PC monitor showing a picture in the CGA and VGA colours, through
// the program's own PNG writer (48x48) and as the same pixels in SVG (scalable):
// make_icon PNG SVG
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/frontends/common/screenshot.h"

namespace {

constexpr int kSize = 48;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kClear{0, 0, 0};  // left transparent in the SVG, black in the PNG
constexpr Rgb kCase{0xAA, 0xAA, 0xAA}, kShade{0x55, 0x55, 0x55}, kGlass{0x00, 0x00, 0x00};
constexpr Rgb kCyan{0x55, 0xFF, 0xFF}, kMagenta{0xFF, 0x55, 0xFF}, kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kGreen{0x55, 0xFF, 0x55}, kLed{0xFF, 0x55, 0x55};

Rgb pixel(int x, int y, bool& opaque) {
    opaque = true;
    // The case: a rounded box with a stand below it.
    bool inCase = x >= 2 && x <= 45 && y >= 4 && y <= 37 && !((x == 2 || x == 45) && (y == 4 || y == 37));
    bool stand = (y >= 38 && y <= 41 && x >= 19 && x <= 28) || (y >= 42 && y <= 44 && x >= 12 && x <= 35);
    if (!inCase && !stand) {
        opaque = false;
        return kClear;
    }
    if (stand) return y == 44 || x == 12 || x == 35 ? kShade : kCase;
    if (y == 37 || x == 45) return kShade;
    if (x == 40 && y == 34) return kLed;
    // The screen: rings of the CGA palette over the glass, as a 320x200 picture shows.
    if (x >= 6 && x <= 41 && y >= 7 && y <= 32) {
        double dx = (x - 23.5) / 1.2, dy = y - 19.5;
        int ring = static_cast<int>(std::sqrt(dx * dx + dy * dy) / 2.5);
        if (ring > 5) return kGlass;
        const Rgb rings[] = {kWhite, kMagenta, kCyan, kGreen, kMagenta, kCyan};
        return rings[ring];
    }
    return kCase;
}

std::string hex(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon ICON.png ICON.svg\n");
        return 2;
    }
    pc::RgbImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 3)};
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\" "
                      "shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < kSize; ++y) {
        // Runs of one colour in a row become one rectangle.
        for (int x = 0; x < kSize;) {
            bool opaque;
            Rgb c = pixel(x, y, opaque);
            int end = x + 1;
            bool nextOpaque;
            while (end < kSize && pixel(end, y, nextOpaque) == c && nextOpaque == opaque) ++end;
            for (int i = x; i < end; ++i) {
                uint8_t* p = &image.rgb[(y * kSize + i) * 3];
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            }
            if (opaque) {
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(end - x) + "\" height=\"1\" fill=\"" + hex(c) + "\"/>\n";
            }
            x = end;
        }
    }
    svg += "</svg>\n";
    if (!pc::writePng(image, argv[1])) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << svg;
    if (!out.flush()) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
