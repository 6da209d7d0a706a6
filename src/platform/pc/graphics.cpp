// SPDX-License-Identifier: MIT
// Points, lines, boxes and rectangles on the video memory of the graphics modes, and
// the logical coordinate window.
#include "platform/pc/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/bit_rows.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/mode_table.h"
#include "platform/pc/video_memory.h"
#include "platform/platform.h"
#include "base/integer.h"

namespace pc {
namespace {

// Plane word of a 16-colour index: 0xFF in the byte of every plane whose bit is set.
constexpr std::array<uint32_t, 16> kColourPlanes = [] {
    std::array<uint32_t, 16> t{};
    for (uint32_t c = 0; c < 16; ++c) {
        for (int p = 0; p < 4; ++p) {
            if (c & (1u << p)) t[c] |= 0xFFu << (8 * p);
        }
    }
    return t;
}();

// Far-off coordinates are held at a distance that no drawing loop ever walks.
constexpr double kFar = 1e9;
int toInt(double v) {
    if (!(v > -kFar)) return static_cast<int>(-kFar);
    if (v > kFar) return static_cast<int>(kFar);
    return static_cast<int>(v);
}

int mappedX(int x) {
    const Window& window = machineState().window;
    return toInt(RoundHalfEven((x - window.left) * (mode().width - 1) / (window.right - window.left)));
}
int mappedY(int y) {
    const Window& window = machineState().window;
    return toInt(RoundHalfEven((window.top - y) * (mode().height - 1) / (window.top - window.bottom)));
}

inline int screenX(int x) {
    MachineState& machine = machineState();
    return machine.window.on ? machine.placesX.at(x, mappedX) : x;
}
inline int screenY(int y) {
    MachineState& machine = machineState();
    return machine.window.on ? machine.placesY.at(y, mappedY) : y;
}

bool onScreen(int x, int y) { return x >= 0 && y >= 0 && x < mode().width && y < mode().height; }

// The plane word of a point, or of a byte's eight points (x >> 3), on the screen.
size_t planeIndex(const ModeInfo& m, int x, int y) { return static_cast<size_t>(y * m.rowBytes + x); }

// Graphics calls in text mode, and negative colours, are refused with 5.
bool graphicsReady() {
    if (!textMode()) return true;
    raiseError(DosError::IllegalFunctionCall);
    return false;
}
bool colourReady(int colour) {
    if (!graphicsReady()) return false;
    if (colour >= 0) return true;
    raiseError(DosError::IllegalFunctionCall);
    return false;
}

void horizontal(int x1, int x2, int y, int colour) {
    if (y < 0 || y >= mode().height) return;
    fillPixels(x1, y, x2, y, colour);
}

void vertical(int x, int y1, int y2, int colour) {
    if (x < 0 || x >= mode().width) return;
    fillPixels(x, y1, x, y2, colour);
}

// Cuts the line to the screen widened by a pixel, for end points too far away to walk.
bool clipLine(double& x1, double& y1, double& x2, double& y2) {
    double lo = 0, hi = 1, dx = x2 - x1, dy = y2 - y1;
    const double edges[4][2] = {{-dx, x1 + 1}, {dx, mode().width - x1}, {-dy, y1 + 1}, {dy, mode().height - y1}};
    for (const auto& [p, q] : edges) {
        if (p == 0) {
            if (q < 0) return false;
            continue;
        }
        double t = q / p;
        if (p < 0) {
            lo = std::max(lo, t);
        } else {
            hi = std::min(hi, t);
        }
        if (lo > hi) return false;
    }
    double ox = x1, oy = y1;
    x1 = ox + lo * dx, y1 = oy + lo * dy;
    x2 = ox + hi * dx, y2 = oy + hi * dy;
    return true;
}

void line(int x1, int y1, int x2, int y2, int colour) {
    auto far = [](int v) { return v < -(1 << 16) || v > (1 << 16); };
    if (far(x1) || far(y1) || far(x2) || far(y2)) {
        double ax = x1, ay = y1, bx = x2, by = y2;
        if (!clipLine(ax, ay, bx, by)) return;
        x1 = toInt(RoundHalfEven(ax)), y1 = toInt(RoundHalfEven(ay));
        x2 = toInt(RoundHalfEven(bx)), y2 = toInt(RoundHalfEven(by));
    }
    // A row or a column is the same pixels as the walk below, filled a byte at a time.
    if (y1 == y2) return horizontal(x1, x2, y1, colour);
    if (x1 == x2) return vertical(x1, y1, y2, colour);
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (onScreen(x1, y1)) plotPixel(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

// A byte of two 16-colour pixels as the plane word of the first pair of a plane byte
// (bits 7 and 6 of each plane): the next pairs are the same shifted right by 2, 4, 6.
constexpr std::array<uint32_t, 256> kPairPlanes = [] {
    std::array<uint32_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        for (unsigned p = 0; p < 4; ++p) {
            t[v] |= (((v >> (4 + p)) & 1u) << (8 * p + 7)) | (((v >> p) & 1u) << (8 * p + 6));
        }
    }
    return t;
}();

// The plane word of a byte's eight 16-colour pixels, given as four pairs (the first
// pixel of each in the high half).
uint32_t pairsPlaneWord(unsigned p0, unsigned p1, unsigned p2, unsigned p3) {
    return kPairPlanes[p0] | kPairPlanes[p1] >> 2 | kPairPlanes[p2] >> 4 | kPairPlanes[p3] >> 6;
}

// Eight colours of 0-15 as the plane word of their byte: the pixels joined in pairs, a
// byte each, and each pair's planes looked up. False for a colour above 15, left to the
// caller.
bool planeBytes(const uint8_t* colours, uint32_t& word) {
    if constexpr (std::endian::native != std::endian::little) return false;
    uint64_t eight;
    std::memcpy(&eight, colours, 8);
    if (eight & 0xF0F0F0F0F0F0F0F0u) return false;
    // Byte 2k of `pairs` is colour 2k in its high half and colour 2k + 1 in its low one.
    const uint64_t pairs = (eight << 4) | (eight >> 8);
    word = pairsPlaneWord(pairs & 0xFF, (pairs >> 16) & 0xFF, (pairs >> 32) & 0xFF, (pairs >> 48) & 0xFF);
    return true;
}

// A row on a layout of 1 or 2 bits a pixel in one byte: the whole bytes built from their
// pixels and stored at once, the partial ones at the ends merged a pixel at a time.
void plotPackedRow(const ModeInfo& m, int x, int y, const uint8_t* colours, int count, int highest) {
    VideoMemory& video = machineState().video;
    const int bits = m.layout == Layout::Cga2 ? 2 : 1, perByte = 8 / bits;
    const int end = x + count;
    for (; x < end && x % perByte != 0; ++x, ++colours) plotPixel(x, y, std::min<int>(*colours, highest));
    if (m.layout == Layout::Linear1) {
        // Plane 0 only: the byte of each word below the others, the rest left as they are.
        uint32_t* word = video.planes.data() + planeIndex(m, x >> 3, y);
        for (; end - x >= 8; x += 8, colours += 8, ++word) *word = (*word & ~0xFFu) | base::litBits(colours);
    }
    for (; end - x >= perByte; x += perByte, colours += perByte) {
        unsigned byte = 0;
        if (bits == 1) {
            byte = base::litBits(colours);  // any colour but 0 is the highest, 1
        } else {
            for (int k = 0; k < perByte; ++k)
                byte = (byte << bits) | static_cast<unsigned>(std::min<int>(colours[k], highest));
        }
        if (m.layout == Layout::Linear1) {
            uint32_t& word = video.planes[planeIndex(m, x >> 3, y)];
            word = (word & ~0xFFu) | byte;
        } else {
            video.cga[cgaOffset(x, y, perByte)] = static_cast<uint8_t>(byte);
        }
    }
    for (; x < end; ++x, ++colours) plotPixel(x, y, std::min<int>(*colours, highest));
}

}  // namespace

int clampColour(int colour) { return std::min(colour, highestColour()); }

void dropWindow() { machineState().window.on = false; }

void plotPixel(int x, int y, int colour) {
    VideoMemory& video = machineState().video;
    const ModeInfo& m = mode();
    switch (m.layout) {
        case Layout::Cga2: {
            uint8_t& byte = video.cga[cgaOffset(x, y, 4)];
            int shift = (3 - (x & 3)) * 2;
            byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (colour << shift));
            break;
        }
        case Layout::Cga1: {
            uint8_t& byte = video.cga[cgaOffset(x, y, 8)];
            uint8_t bit = 0x80 >> (x & 7);
            byte = static_cast<uint8_t>(colour ? byte | bit : byte & ~bit);
            break;
        }
        case Layout::Planar16: {
            uint32_t& word = video.planes[planeIndex(m, x >> 3, y)];
            uint32_t bits = spreadByte(static_cast<uint8_t>(0x80 >> (x & 7)));
            word = (word & ~bits) | (kColourPlanes[static_cast<size_t>(colour)] & bits);
            break;
        }
        case Layout::Linear1: {
            uint32_t& word = video.planes[planeIndex(m, x >> 3, y)];
            uint32_t bit = 0x80u >> (x & 7);
            word = colour ? word | bit : word & ~bit;
            break;
        }
        case Layout::Linear256: {
            uint32_t& word = video.planes[planeIndex(m, x, y)];
            word = (word & ~0xFFu) | static_cast<uint32_t>(colour);
            break;
        }
        case Layout::Text: break;
    }
}

// A row of pixels from (x, y) on, all on the screen: the same bytes as a point at a time,
// with the layout chosen once a row rather than once a pixel.
void plotRow(int x, int y, const uint8_t* colours, int count) {
    VideoMemory& video = machineState().video;
    const ModeInfo& m = mode();
    const int highest = highestColour();
    switch (m.layout) {
        case Layout::Planar16: {
            // The pixels of one byte of each plane gathered, then merged at once.
            uint32_t* row = video.planes.data() + planeIndex(m, 0, y);
            const int end = x + count;
            while (x < end) {
                const int byte = x >> 3;
                if ((x & 7) == 0 && end - x >= 8 && highest == 15) {  // a whole byte of each plane
                    if (uint32_t gathered = 0; planeBytes(colours, gathered)) {
                        row[byte] = gathered;
                        x += 8, colours += 8;
                        continue;
                    }
                }
                if ((x & 7) == 0 && end - x >= 8) {
                    uint32_t value = 0;
                    for (int k = 0; k < 8; ++k) {
                        value |= kColourPlanes[std::min<size_t>(colours[k], static_cast<size_t>(highest))] &
                                 spreadByte(static_cast<uint8_t>(0x80 >> k));
                    }
                    row[byte] = value;
                    x += 8, colours += 8;
                    continue;
                }
                uint32_t bits = 0, value = 0;
                for (; x < end && (x >> 3) == byte; ++x, ++colours) {
                    uint32_t bit = spreadByte(static_cast<uint8_t>(0x80 >> (x & 7)));
                    bits |= bit;
                    value |= kColourPlanes[std::min<size_t>(*colours, static_cast<size_t>(highest))] & bit;
                }
                row[byte] = (row[byte] & ~bits) | value;
            }
            break;
        }
        case Layout::Linear256: {
            uint32_t* row = video.planes.data() + planeIndex(m, x, y);
            for (int i = 0; i < count; ++i) row[i] = (row[i] & ~0xFFu) | colours[i];
            break;
        }
        case Layout::Linear1:
        case Layout::Cga1:
        case Layout::Cga2: plotPackedRow(m, x, y, colours, count, highest); break;
        default:
            for (int i = 0; i < count; ++i) plotPixel(x + i, y, std::min<int>(colours[i], highest));
            break;
    }
}

int readPixel(int x, int y) {
    const VideoMemory& video = machineState().video;
    const ModeInfo& m = mode();
    switch (m.layout) {
        case Layout::Cga2: return (video.cga[cgaOffset(x, y, 4)] >> ((3 - (x & 3)) * 2)) & 3;
        case Layout::Cga1: return (video.cga[cgaOffset(x, y, 8)] >> (7 - (x & 7))) & 1;
        case Layout::Planar16: {
            uint32_t bits = (video.planes[planeIndex(m, x >> 3, y)] >> (7 - (x & 7))) & 0x01010101u;
            // Gathers the planes' bits 0, 8, 16 and 24 into bits 24-27.
            return static_cast<int>(((bits * 0x01020408u) >> 24) & 0x0F);
        }
        case Layout::Linear1: return (video.planes[planeIndex(m, x >> 3, y)] >> (7 - (x & 7))) & 1;
        case Layout::Linear256: return video.planes[planeIndex(m, x, y)] & 0xFF;
        case Layout::Text: break;
    }
    return 0;
}

// A row of pixels from (x, y) on, all on the screen, with the layout chosen once a row.
void readRow(int x, int y, uint8_t* colours, int count) {
    const VideoMemory& video = machineState().video;
    const ModeInfo& m = mode();
    switch (m.layout) {
        case Layout::Linear256: {
            const uint32_t* row = video.planes.data() + planeIndex(m, x, y);
            for (int i = 0; i < count; ++i) colours[i] = static_cast<uint8_t>(row[i]);
            break;
        }
        case Layout::Planar16: {
            const uint32_t* row = video.planes.data() + planeIndex(m, 0, y);
            // Whole bytes: the eight pixels of each plane's byte, shifted to the plane's bit.
            for (; count >= 8 && (x & 7) == 0; count -= 8, x += 8, colours += 8) {
                const uint32_t word = row[x >> 3];
                uint64_t eight = 0;
                for (int p = 0; p < 4; ++p) {
                    uint64_t plane;
                    std::memcpy(&plane, base::kBitPixels[(word >> (8 * p)) & 0xFF].data(), 8);
                    eight |= plane << p;
                }
                std::memcpy(colours, &eight, 8);
            }
            for (int i = 0; i < count; ++i, ++x) {
                uint32_t bits = (row[x >> 3] >> (7 - (x & 7))) & 0x01010101u;
                colours[i] = static_cast<uint8_t>(((bits * 0x01020408u) >> 24) & 0x0F);
            }
            break;
        }
        case Layout::Linear1: {
            const uint32_t* row = video.planes.data() + planeIndex(m, 0, y);
            int i = 0;
            for (; i < count; ++i, ++x) {
                if ((x & 7) == 0 && count - i >= 8) {  // whole bytes from here
                    for (; count - i >= 8; i += 8, x += 8)
                        std::memcpy(colours + i, base::kBitPixels[row[x >> 3] & 0xFF].data(), 8);
                    if (i == count) break;
                }
                colours[i] = static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
            }
            break;
        }
        default:
            for (int i = 0; i < count; ++i) colours[i] = static_cast<uint8_t>(readPixel(x + i, y));
            break;
    }
}

void fillPixels(int x1, int y1, int x2, int y2, int colour) {
    VideoMemory& video = machineState().video;
    const ModeInfo& m = mode();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, m.width - 1), y2 = std::min(y2, m.height - 1);
    if (x1 > x2) return;
    // The one-bit-a-pixel layouts a byte at a time: the bits of the byte's pixels in the
    // box, and what they become.
    const bool bytewise = m.layout == Layout::Planar16 || m.layout == Layout::Linear1;
    const uint32_t lit = m.layout == Layout::Planar16 ? kColourPlanes[static_cast<size_t>(colour)]
                         : colour                     ? 0xFFu
                                                      : 0u;
    for (int y = y1; y <= y2; ++y) {
        if (m.layout == Layout::Linear256) {
            uint32_t* row = &video.planes[planeIndex(m, 0, y)];
            for (int x = x1; x <= x2; ++x) row[x] = (row[x] & ~0xFFu) | static_cast<uint32_t>(colour);
        } else if (bytewise) {
            uint32_t* row = &video.planes[planeIndex(m, 0, y)];
            const uint32_t whole = m.layout == Layout::Planar16 ? 0xFFFFFFFFu : 0xFFu;
            const int first = x1 >> 3, last = x2 >> 3;
            for (int byte = first; byte <= last; ++byte) {
                if (byte > first && byte < last) {  // every pixel of the bytes between
                    for (; byte < last; ++byte) row[byte] = (row[byte] & ~whole) | lit;
                }
                int from = std::max(x1, byte * 8) - byte * 8, to = std::min(x2, byte * 8 + 7) - byte * 8;
                uint8_t pixels = static_cast<uint8_t>((0xFFu >> from) & (0xFFu << (7 - to)));
                uint32_t bits = m.layout == Layout::Planar16 ? spreadByte(pixels) : pixels;
                row[byte] = (row[byte] & ~bits) | (lit & bits);
            }
        } else {
            for (int x = x1; x <= x2; ++x) plotPixel(x, y, colour);
        }
    }
}

void clearPixels() {
    VideoMemory& video = machineState().video;
    const ModeInfo& m = mode();
    if (m.layout == Layout::Cga2 || m.layout == Layout::Cga1) {
        video.cga.fill(0);
    } else {
        std::fill_n(video.planes.begin(), static_cast<size_t>(m.rowBytes * m.height), 0u);
    }
}

void scrollPixels(int rows) {
    VideoMemory& video = machineState().video;
    const ModeInfo& m = mode();
    rows = std::clamp(rows, 0, m.height);
    if (m.layout == Layout::Cga2 || m.layout == Layout::Cga1) {
        for (int y = 0; y < m.height; ++y) {
            uint8_t* to = &video.cga[cgaOffset(0, y, 8)];
            if (y + rows < m.height) {
                std::memcpy(to, &video.cga[cgaOffset(0, y + rows, 8)], 80);
            } else {
                std::memset(to, 0, 80);
            }
        }
        return;
    }
    size_t words = static_cast<size_t>(m.rowBytes * m.height);
    size_t moved = static_cast<size_t>(m.rowBytes * rows);
    uint32_t* base = video.planes.data();
    std::copy(base + moved, base + words, base);
    std::fill(base + words - moved, base + words, 0u);
}

void setPixel(int x, int y, int colour) {
    if (!colourReady(colour)) return;
    int sx = screenX(x), sy = screenY(y);
    if (onScreen(sx, sy)) plotPixel(sx, sy, clampColour(colour));
}

int pixel(int x, int y) {
    if (!graphicsReady()) return -1;
    int sx = screenX(x), sy = screenY(y);
    return onScreen(sx, sy) ? readPixel(sx, sy) : -1;
}

void drawLine(int x1, int y1, int x2, int y2, int colour) {
    if (!colourReady(colour)) return;
    line(screenX(x1), screenY(y1), screenX(x2), screenY(y2), clampColour(colour));
}

void drawBox(int x1, int y1, int x2, int y2, int colour) {
    if (!colourReady(colour)) return;
    int ax = screenX(x1), ay = screenY(y1), bx = screenX(x2), by = screenY(y2);
    colour = clampColour(colour);
    horizontal(ax, bx, ay, colour);
    horizontal(ax, bx, by, colour);
    vertical(ax, ay, by, colour);
    vertical(bx, ay, by, colour);
}

void drawFilledBox(int x1, int y1, int x2, int y2, int colour) {
    if (!colourReady(colour)) return;
    fillPixels(screenX(x1), screenY(y1), screenX(x2), screenY(y2), clampColour(colour));
}

void drawLogicalRow(int x, int y, int yTo, const uint8_t* colours, int count, bool toNext) {
    if (count <= 0) return;
    if (textMode()) {  // each call refuses itself
        for (int i = 0; i < count; ++i) drawFilledBox(x + i, y, toNext ? x + i + 1 : x + i, yTo, colours[i]);
        return;
    }
    const ModeInfo& m = mode();
    const Window& window = machineState().window;
    int top = screenY(y), bottom = screenY(yTo);
    if (top > bottom) std::swap(top, bottom);
    top = std::max(top, 0), bottom = std::min(bottom, m.height - 1);
    if (top > bottom) return;
    // The row's boxes share their screen rows: painted in order into one screen row, the
    // pixels between them left as they are, then that row onto each of the screen rows.
    // A picture's rows are all alike, so their screen columns are worked out once: the
    // places of the points, and of single points the one drawn last on each column.
    struct Plan {
        Window window;
        int screenWidth = -1, screenHeight = -1, x = 0, count = -1;
        bool toNext = false;
        int left = 0, width = 0;
        std::vector<int> places;                // of the points x .. x + count, from left
        std::vector<std::pair<int, int>> last;  // single points: the point last on a column, the column
        std::vector<uint8_t> painted;
        bool whole = false;
    };
    thread_local Plan plan;
    if (plan.count != count || plan.x != x || plan.toNext != toNext || plan.screenWidth != m.width ||
        plan.screenHeight != m.height || plan.window.on != window.on || plan.window.left != window.left ||
        plan.window.right != window.right || plan.window.bottom != window.bottom || plan.window.top != window.top) {
        plan.window = window, plan.screenWidth = m.width, plan.screenHeight = m.height;
        plan.x = x, plan.count = count, plan.toNext = toNext;
        // The window's places rise or fall steadily, so the row's ends bound all of them.
        const int first = screenX(x), end = screenX(toNext ? x + count : x + count - 1);
        plan.left = std::max(std::min(first, end), 0);
        plan.width = std::min(std::max(first, end), m.width - 1) - plan.left + 1;
        plan.places.resize(static_cast<size_t>(count) + 1);
        for (int i = 0; i <= count; ++i) plan.places[static_cast<size_t>(i)] = screenX(x + i) - plan.left;
        plan.painted.assign(static_cast<size_t>(std::max(plan.width, 0)), 0);
        plan.last.clear();
        if (!toNext && plan.width > 0) {
            std::vector<int> lastOn(static_cast<size_t>(plan.width), -1);
            for (int i = 0; i < count; ++i) {
                const unsigned at = static_cast<unsigned>(plan.places[static_cast<size_t>(i)]);
                if (at < static_cast<unsigned>(plan.width)) lastOn[at] = i;
            }
            for (int at = 0; at < plan.width; ++at) {
                if (lastOn[static_cast<size_t>(at)] >= 0) plan.last.emplace_back(lastOn[static_cast<size_t>(at)], at);
            }
            for (auto [i, at] : plan.last) plan.painted[static_cast<size_t>(at)] = 1;
            plan.whole = plan.last.size() == static_cast<size_t>(plan.width);
        }
    }
    if (plan.width <= 0) return;
    const int left = plan.left, width = plan.width;
    thread_local std::vector<uint8_t> row;
    row.assign(static_cast<size_t>(width), 0);
    if (toNext) {  // a run of one colour is one box
        std::fill(plan.painted.begin(), plan.painted.end(), 0);
        for (int i = 0; i < count;) {
            int end = i + 1;
            while (end < count && colours[end] == colours[i]) ++end;
            int from = plan.places[static_cast<size_t>(i)], to = plan.places[static_cast<size_t>(end)];
            if (from > to) std::swap(from, to);
            from = std::max(from, 0), to = std::min(to, width - 1);
            for (int k = from; k <= to; ++k)
                row[static_cast<size_t>(k)] = colours[i], plan.painted[static_cast<size_t>(k)] = 1;
            i = end;
        }
        plan.whole = std::find(plan.painted.begin(), plan.painted.end(), uint8_t{0}) == plan.painted.end();
    } else {
        for (auto [i, at] : plan.last) row[static_cast<size_t>(at)] = colours[i];
    }
    const bool whole = plan.whole;
    const std::vector<uint8_t>& painted = plan.painted;
    thread_local std::vector<uint8_t> screen;
    for (int sy = top; sy <= bottom; ++sy) {
        if (whole) {
            plotRow(left, sy, row.data(), width);
            continue;
        }
        screen.resize(static_cast<size_t>(width));
        readRow(left, sy, screen.data(), width);
        for (int i = 0; i < width; ++i) {
            if (painted[static_cast<size_t>(i)]) screen[static_cast<size_t>(i)] = row[static_cast<size_t>(i)];
        }
        plotRow(left, sy, screen.data(), width);
    }
}

PixelBlock copyRect(int x1, int y1, int x2, int y2) {
    PixelBlock block;
    if (!graphicsReady()) return block;
    int ax = screenX(x1), ay = screenY(y1), bx = screenX(x2), by = screenY(y2);
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    long long width = static_cast<long long>(bx) - ax + 1, height = static_cast<long long>(by) - ay + 1;
    // Far larger than any screen: refused rather than allocated.
    if (width * height > (1LL << 24)) {
        raiseError(DosError::IllegalFunctionCall);
        return block;
    }
    block.width = static_cast<int>(width);
    block.height = static_cast<int>(height);
    block.pixels.assign(static_cast<size_t>(width * height), 0);
    // Only the part on the screen is read; the rest stays 0.
    const ModeInfo& m = mode();
    const int left = std::max(ax, 0), right = std::min(bx, m.width - 1);
    for (int y = std::max(ay, 0); y <= std::min(by, m.height - 1) && left <= right; ++y) {
        readRow(left, y, block.pixels.data() + static_cast<size_t>((y - ay) * block.width + (left - ax)),
                right - left + 1);
    }
    return block;
}

void putRect(int x, int y, const PixelBlock& block) {
    if (!graphicsReady()) return;
    if (block.width < 0 || block.height < 0 ||
        block.pixels.size() < static_cast<size_t>(block.width) * static_cast<size_t>(block.height)) {
        return raiseError(DosError::IllegalFunctionCall);
    }
    const ModeInfo& m = mode();
    long long left = screenX(x), top = screenY(y);
    long long y0 = std::max(0LL, -top), y1 = std::min<long long>(block.height, m.height - top);
    long long x0 = std::max(0LL, -left), x1 = std::min<long long>(block.width, m.width - left);
    for (long long r = y0; r < y1; ++r) {
        plotRow(static_cast<int>(left + x0), static_cast<int>(top + r),
                block.pixels.data() + static_cast<size_t>(r * block.width + x0), static_cast<int>(x1 - x0));
    }
}

namespace {

// The first byte of a whole-byte row on the screen: a plane word (its low byte in mode
// 11, all four planes in the 16-colour modes) or a CGA byte (mode 2); null where the row
// is not so.
struct BitRowPlace {
    uint32_t* word = nullptr;
    uint8_t* cga = nullptr;
};
// Where a row of whole bytes starting at (x, y) lies in a layout of `layouts`: nowhere
// for any other layout, or when the row is not all on the screen from a whole byte.
BitRowPlace bitRowPlace(int x, int y, int count,
                        std::initializer_list<Layout> layouts = {Layout::Linear1, Layout::Cga1}) {
    if (textMode()) return {};
    const ModeInfo& m = mode();
    if (std::find(layouts.begin(), layouts.end(), m.layout) == layouts.end()) return {};
    const long long left = screenX(x), top = screenY(y);
    if (count < 0 || count % 8 != 0 || left < 0 || left % 8 != 0 || left + count > m.width || top < 0 ||
        top >= m.height) {
        return {};
    }
    VideoMemory& video = machineState().video;
    const int sx = static_cast<int>(left), sy = static_cast<int>(top);
    if (m.layout != Layout::Cga1) return {video.planes.data() + planeIndex(m, sx >> 3, sy), nullptr};
    return {nullptr, video.cga.data() + cgaOffset(sx, sy, 8)};
}

}  // namespace

bool putBitRow(int x, int y, const uint8_t* bits, int count) {
    BitRowPlace place = bitRowPlace(x, y, count);
    const size_t bytes = static_cast<size_t>(count) / 8;
    if (place.word != nullptr) {
        for (size_t i = 0; i < bytes; ++i) place.word[i] = (place.word[i] & ~0xFFu) | bits[i];
        return true;
    }
    if (place.cga != nullptr) {
        std::memcpy(place.cga, bits, bytes);
        return true;
    }
    return false;
}

bool putNibbleRow(int x, int y, const uint8_t* nibbles, int count) {
    BitRowPlace place = bitRowPlace(x, y, count, {Layout::Planar16});
    if (place.word == nullptr) return false;
    for (int i = 0; i < count / 8; ++i, nibbles += 4) {
        place.word[i] = pairsPlaneWord(nibbles[0], nibbles[1], nibbles[2], nibbles[3]);
    }
    return true;
}

bool copyNibbleRow(int x, int y, uint8_t* nibbles, int count) {
    if constexpr (std::endian::native != std::endian::little) return false;
    BitRowPlace place = bitRowPlace(x, y, count, {Layout::Planar16});
    if (place.word == nullptr) return false;
    for (int i = 0; i < count / 8; ++i, nibbles += 4) {
        uint32_t four = planeNibbles(place.word[i]);
        std::memcpy(nibbles, &four, 4);
    }
    return true;
}

bool copyBitRow(int x, int y, uint8_t* bits, int count) {
    BitRowPlace place = bitRowPlace(x, y, count);
    const size_t bytes = static_cast<size_t>(count) / 8;
    if (place.word != nullptr) {
        for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<uint8_t>(place.word[i]);
        return true;
    }
    if (place.cga != nullptr) {
        std::memcpy(bits, place.cga, bytes);
        return true;
    }
    return false;
}

void setWindow(double left, double bottom, double right, double top) {
    if (!graphicsReady()) return;
    if (!(std::isfinite(left) && std::isfinite(bottom) && std::isfinite(right) && std::isfinite(top)) ||
        left == right || bottom == top) {
        return raiseError(DosError::IllegalFunctionCall);
    }
    MachineState& machine = machineState();
    machine.window = {true, left, bottom, right, top};
    machine.placesX.forget();
    machine.placesY.forget();
}

int windowX(int x) { return screenX(x); }
int windowY(int y) { return screenY(y); }

void clearWindow() { dropWindow(); }

}  // namespace pc
