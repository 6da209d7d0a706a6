// SPDX-License-Identifier: MIT
// The adapter's memory cleared and its map mask set.
#include "platform/pc/video_memory.h"

#include <algorithm>

namespace pc {

void VideoMemory::clear(bool text) {
    if (text) {
        blankText();
    } else {
        cga.fill(0);
    }
    std::fill_n(planes.begin(), usedPlaneWords, 0u);
    usedPlaneWords = 0;
}

// Map mask register (sequencer index 2): bits 0-3 enable planes 0-3 for writes.
void VideoMemory::setMapMask(uint8_t value) {
    mapMask = value & 0x0F;
    writeMask = 0;
    for (int plane = 0; plane < 4; ++plane) {
        if (mapMask & (1 << plane)) writeMask |= 0xFFu << (8 * plane);
    }
}

}  // namespace pc
