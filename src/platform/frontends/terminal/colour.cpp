// SPDX-License-Identifier: MIT
#include "platform/frontends/terminal/colour.h"

#include <algorithm>

namespace pc::term {
namespace {

constexpr int kCubeLevel[6] = {0, 95, 135, 175, 215, 255};

// The cube level nearest to v: the boundaries are the midpoints between levels.
int cubeStep(int v) {
    if (v < 48) return 0;
    if (v < 115) return 1;
    return std::min(5, (v - 35) / 40);
}

int distance(Rgb8 a, int r, int g, int b) {
    int dr = a.red - r, dg = a.green - g, db = a.blue - b;
    return dr * dr + dg * dg + db * db;
}

// The PC's 16 colours in ANSI order (ANSI is RGB where the PC is BGR, and its
// yellow is the PC's brown).
constexpr Rgb8 kAnsi[16] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

}  // namespace

Rgb8 toRgb8(Rgb6 colour) {
    auto widen = [](uint8_t v) {
        v &= 0x3F;
        return static_cast<uint8_t>((v << 2) | (v >> 4));
    };
    return {widen(colour.red), widen(colour.green), widen(colour.blue)};
}

int nearestXterm256(Rgb8 colour) {
    int r = cubeStep(colour.red), g = cubeStep(colour.green), b = cubeStep(colour.blue);
    int cube = 16 + 36 * r + 6 * g + b;
    int cubeDistance = distance(colour, kCubeLevel[r], kCubeLevel[g], kCubeLevel[b]);
    // Grey ramp: 232 + i is level 8 + 10 i.
    int average = (colour.red + colour.green + colour.blue) / 3;
    int step = std::clamp((average - 3) / 10, 0, 23);
    int level = 8 + 10 * step;
    int greyDistance = distance(colour, level, level, level);
    return greyDistance < cubeDistance ? 232 + step : cube;
}

int nearestAnsi16(Rgb8 colour) {
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        const Rgb8& c = kAnsi[i];
        if (distance(colour, c.red, c.green, c.blue) <
            distance(colour, kAnsi[best].red, kAnsi[best].green, kAnsi[best].blue)) {
            best = i;
        }
    }
    return best;
}

}  // namespace pc::term
