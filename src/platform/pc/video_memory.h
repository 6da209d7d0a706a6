// SPDX-License-Identifier: MIT
// Video memory as the adapter holds it: the CGA window at B800h and the four bit planes
// behind A000h, written through the sequencer's map mask.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

constexpr uint32_t kCgaBytes = 0x8000;     // B800h window
constexpr uint32_t kPlaneBytes = 0x10000;  // A000h window, per plane
constexpr uint32_t kCgaOddRows = 0x2000;   // CGA layouts: odd pixel rows start here

// The CGA byte of a point on the screen (never negative), at that many pixels a byte:
// even rows from the window's start, odd ones from kCgaOddRows, 80 bytes a row.
constexpr uint32_t cgaOffset(int x, int y, int pixelsPerByte) {
    const auto column = static_cast<uint32_t>(x), row = static_cast<uint32_t>(y);
    return (row & 1) * kCgaOddRows + (row >> 1) * 80 + column / static_cast<uint32_t>(pixelsPerByte);
}

// Byte p of a plane word (bits 8p to 8p + 7) is plane p's byte at that offset, so one
// masked merge writes every enabled plane at once.
constexpr uint32_t spreadByte(uint8_t value) { return value * 0x01010101u; }

struct VideoMemory {
    std::array<uint8_t, kCgaBytes> cga{};
    // Starts zero without being written: a machine's state is made in zeroed storage
    // (machine_state.h), so that the pages a run never draws on are never touched.
    std::array<uint32_t, kPlaneBytes> planes;
    // The plane words that may hold other than zero: those of the modes drawn on since
    // the last clear, and those written through the memory window. A mode switch clears
    // only these, so that switching from text to a small mode is not a pass over all
    // 256 KB (nor a touch of pages never used).
    uint32_t usedPlaneWords = 0;
    uint8_t sequencerIndex = 0;
    uint8_t mapMask = 0x0F;
    uint32_t writeMask = 0xFFFFFFFF;  // the map mask as 0xFF in each enabled plane's byte

    // Power on: the text screen blank.
    constexpr VideoMemory() { blankText(); }

    constexpr void blankText() {
        for (uint32_t i = 0; i < kCgaBytes; i += 2) {
            cga[i] = ' ';
            cga[i + 1] = 0x07;
        }
    }
    void clear(bool text);
    void noteWritten(uint32_t end) { usedPlaneWords = end > usedPlaneWords ? end : usedPlaneWords; }
    void setMapMask(uint8_t value);
    // The pages of the first words of the planes mapped for writing now, in one call:
    // a mode's drawing reads each plane word before it writes it, and a page first read
    // is mapped from the shared zero page, then copied at the write, two faults a page
    // where one call maps them all (76 of the 243 faults of a 640 x 480 picture to BMP).
    void prepareWrites(uint32_t words);
};

}  // namespace pc
