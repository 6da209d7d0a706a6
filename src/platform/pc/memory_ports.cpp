// SPDX-License-Identifier: MIT
// Video memory by segment and offset, and the sequencer ports.
#include <algorithm>

#include "platform/pc/machine_state.h"
#include "platform/pc/mode_table.h"
#include "platform/pc/video_memory.h"
#include "platform/platform.h"

namespace pc {

uint8_t peek(uint16_t segment, uint32_t offset) {
    VideoMemory& video = machineState().video;
    if (segment == kCgaSegment && offset < kCgaBytes) return video.cga[offset];
    // Reads give plane 0: the program never selects another read map.
    if (segment == kVgaSegment && offset < kPlaneBytes) return video.planes[offset] & 0xFF;
    return 0;
}

void poke(uint16_t segment, uint32_t offset, uint8_t value) {
    VideoMemory& video = machineState().video;
    if (segment == kCgaSegment && offset < kCgaBytes) {
        video.cga[offset] = value;
    } else if (segment == kVgaSegment && offset < kPlaneBytes) {
        video.noteWritten(offset + 1);
        uint32_t& word = video.planes[offset];
        // The one-plane layouts take plane 0 whatever the mask, which only the 16-colour
        // modes set.
        uint32_t mask = mode().layout == Layout::Planar16 ? video.writeMask : 0xFFu;
        word = (word & ~mask) | (spreadByte(value) & mask);
    }
}

void pokeRun(uint16_t segment, uint32_t offset, uint8_t value, uint32_t count) {
    VideoMemory& video = machineState().video;
    if (segment == kCgaSegment && offset < kCgaBytes) {
        uint32_t end = offset + std::min<uint32_t>(count, kCgaBytes - offset);
        std::fill(video.cga.begin() + offset, video.cga.begin() + end, value);
    } else if (segment == kVgaSegment && offset < kPlaneBytes) {
        uint32_t end = offset + std::min<uint32_t>(count, kPlaneBytes - offset);
        uint32_t mask = mode().layout == Layout::Planar16 ? video.writeMask : 0xFFu;
        uint32_t bits = spreadByte(value) & mask;
        video.noteWritten(end);
        for (uint32_t i = offset; i < end; ++i) video.planes[i] = (video.planes[i] & ~mask) | bits;
    }
}

// 3C4h selects a sequencer register, 3C5h writes it; only the map mask matters here.
void outPort(uint16_t port, uint8_t value) {
    VideoMemory& video = machineState().video;
    if (port == 0x3C4) {
        video.sequencerIndex = value;
    } else if (port == 0x3C5 && (video.sequencerIndex & 0x07) == 2) {
        video.setMapMask(value);
    }
}

}  // namespace pc
