// SPDX-License-Identifier: MIT
// The picture of the screen handed to the front-ends, decoded a memory byte at a time.
#include <array>
#include <bit>
#include <cstring>

#include "platform/frontend.h"
#include "platform/pc/dac.h"
#include "platform/pc/graphics.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/mode_table.h"
#include "platform/pc/text_output.h"
#include "platform/pc/video_memory.h"

namespace pc {
namespace {

// The eight pixels of a 1-bit byte, leftmost first, as bytes 0 or 1 in memory order.
constexpr std::array<uint64_t, 256> kBits = [] {
    // Byte 0xA0 becomes the pixels 1, 0, 1, 0, 0, 0, 0, 0. The bit_cast keeps their order in
    // memory, so copying an entry out with memcpy gives them left to right whatever the host's
    // byte order.
    std::array<uint64_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        std::array<uint8_t, 8> pixels{};
        for (unsigned i = 0; i < 8; ++i) pixels[i] = (v >> (7 - i)) & 1;
        t[v] = std::bit_cast<uint64_t>(pixels);
    }
    return t;
}();

// The four pixels of a 2-bit byte, leftmost first, in memory order.
constexpr std::array<uint32_t, 256> kPairs = [] {
    // Byte 0x1B, binary 00 01 10 11, becomes the pixels 0, 1, 2, 3.
    std::array<uint32_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        std::array<uint8_t, 4> pixels{};
        for (unsigned i = 0; i < 4; ++i) pixels[i] = (v >> (6 - 2 * i)) & 3;
        t[v] = std::bit_cast<uint32_t>(pixels);
    }
    return t;
}();

// Both CGA layouts have rows of 80 bytes: at four pixels a byte that fills 320 pixels, at eight
// 640. The caller provides width * height bytes.
void decodeCga(const ModeInfo& m, uint8_t* out) {
    const VideoMemory& video = machineState().video;
    const auto width = static_cast<size_t>(m.width);
    for (size_t y = 0; y < static_cast<size_t>(m.height); ++y) {
        // The start of each row is asked for, as CGA memory keeps even and odd rows in separate
        // banks.
        const uint8_t* row = &video.cga[cgaOffset(0, static_cast<int>(y), 8)];
        uint8_t* to = out + y * width;
        for (size_t b = 0; b < 80; ++b) {
            if (m.layout == Layout::Cga2) {
                std::memcpy(to + 4 * b, &kPairs[row[b]], 4);
            } else {
                std::memcpy(to + 8 * b, &kBits[row[b]], 8);
            }
        }
    }
}

// Each word holds the bytes of four planes for the same eight pixels, plane 0 lowest. The rows
// follow one another without gaps, so one loop covers the screen. Linear1 uses the lowest byte
// only.
void decodePlanes(const ModeInfo& m, uint8_t* out) {
    const VideoMemory& video = machineState().video;
    size_t bytes = static_cast<size_t>(m.rowBytes) * static_cast<size_t>(m.height);
    const uint32_t* words = video.planes.data();
    for (size_t i = 0; i < bytes; ++i) {
        uint32_t w = words[i];
        // Each lane holds 0 or 1, so shifting by at most 3 stays inside its byte.
        uint64_t pixels = kBits[w & 0xFF];
        if (m.layout == Layout::Planar16) {
            // Plane n adds bit n to each pixel. For w = 0x80000080 planes 0 and 3 both have their
            // leftmost bit set, so the first pixel is 1 | 8 = 9 and the others are 0.
            pixels |= kBits[(w >> 8) & 0xFF] << 1 | kBits[(w >> 16) & 0xFF] << 2 | kBits[w >> 24] << 3;
        }
        std::memcpy(out + 8 * i, &pixels, 8);
    }
}

// Bits a pixel takes in a packed row; 0 for text, which copyFrameRow takes as a refusal.
int layoutBits(Layout layout) {
    switch (layout) {
        case Layout::Linear1:
        case Layout::Cga1: return 1;
        case Layout::Cga2: return 2;
        case Layout::Planar16: return 4;
        case Layout::Linear256: return 8;
        case Layout::Text: break;
    }
    return 0;
}

}  // namespace

int frameRowBits() { return layoutBits(mode().layout); }

// Copies part of a row still packed, without going through a byte a pixel as captureFrame does. On
// false nothing has been written to out.
bool copyFrameRow(int x, int y, int count, uint8_t* out) {
    const ModeInfo& m = mode();
    const int bits = layoutBits(m.layout);
    // With x a multiple of 8, the first pixel starts a byte of out in each of the graphics
    // layouts.
    if (bits == 0 || x < 0 || x % 8 != 0 || count <= 0 || x + count > m.width || y < 0 || y >= m.height) return false;
    if constexpr (std::endian::native != std::endian::little) {
        // The words from planeNibbles are copied out as they lie in memory, which gives the row's
        // byte order only on a little-endian host.
        if (bits == 4) return false;
    }
    const VideoMemory& video = machineState().video;
    // Rounded up to whole bytes: 13 pixels of 4 bits are 52 bits, so 7 bytes. The buffer must have
    // room for them.
    const size_t bytes = (static_cast<size_t>(count) * static_cast<size_t>(bits) + 7) / 8;
    const uint32_t* words = video.planes.data() + static_cast<size_t>(y * m.rowBytes);
    switch (m.layout) {
        case Layout::Linear1:
            for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(words[x / 8 + static_cast<int>(i)]);
            break;
        case Layout::Cga1:
        case Layout::Cga2: {
            std::memcpy(out, &video.cga[cgaOffset(x, y, 8 / bits)], bytes);
            break;
        }
        case Layout::Planar16: {
            // Four bytes of the row from each plane word; the last word's only as far as
            // the row goes.
            const uint32_t* from = words + x / 8;
            size_t i = 0;
            // For those 7 bytes, one word is copied whole and the second gives its first 3 bytes,
            // so nothing is written past the end of out.
            for (; i + 4 <= bytes; i += 4, ++from) {
                uint32_t four = planeNibbles(*from);
                std::memcpy(out + i, &four, 4);
            }
            if (i < bytes) {
                uint32_t four = planeNibbles(*from);
                std::memcpy(out + i, &four, bytes - i);
            }
            break;
        }
        case Layout::Linear256:
            for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(words[x + static_cast<int>(i)]);
            break;
        case Layout::Text: break;
    }
    // The bits past the last pixel are 0, as a packed row's are.
    if (int used = (count * bits) % 8; used != 0) out[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - used));
    return true;
}

// Fills the frame from the current machine, reusing its vectors. Without content only the mode,
// size, palette and cursor are set and the vectors are emptied.
void captureFrame(Frame& frame, bool withContent) {
    const MachineState& machine = machineState();
    const VideoMemory& video = machine.video;
    const TextCursor& cursor = machine.cursor;
    const ModeInfo& m = mode();
    frame.mode = m.number;
    frame.text = m.layout == Layout::Text;
    frame.width = m.width;
    frame.height = m.height;
    frame.palette = machine.shownPalette;
    frame.blinkEnabled = cursor.blinkEnabled;
    // The machine counts rows and columns from 1, the frame from 0.
    frame.cursorRow = cursor.row - 1;
    frame.cursorColumn = cursor.column - 1;
    frame.cursorVisible = frame.text && lineInputActive();
    if (!withContent) {
        frame.pixels.clear();
        frame.characters.clear();
        frame.attributes.clear();
        return;
    }
    if (frame.text) {
        frame.pixels.clear();
        frame.characters.resize(80 * 25);
        frame.attributes.resize(80 * 25);
        for (size_t i = 0; i < 80 * 25; ++i) {
            // Each cell is a character byte followed by its attribute: the first cell of the
            // second row is i = 80, at bytes 160 and 161.
            frame.characters[i] = video.cga[2 * i];
            frame.attributes[i] = video.cga[2 * i + 1];
        }
        return;
    }
    // Emptied so that nothing of an earlier text screen stays in a reused frame.
    frame.characters.clear();
    frame.attributes.clear();
    frame.pixels.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    uint8_t* out = frame.pixels.data();
    switch (m.layout) {
        case Layout::Cga2:
        case Layout::Cga1: decodeCga(m, out); break;
        case Layout::Planar16:
        case Layout::Linear1: decodePlanes(m, out); break;
        case Layout::Linear256:
            // Here a word stands for one pixel, with the colour index in its lowest byte.
            for (size_t i = 0; i < frame.pixels.size(); ++i) out[i] = video.planes[i] & 0xFF;
            break;
        case Layout::Text: break;
    }
}

}  // namespace pc
