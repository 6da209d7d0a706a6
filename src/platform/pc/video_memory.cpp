// SPDX-License-Identifier: MIT
// The adapter's memory cleared, its pages made ready, and its map mask set.
#include "platform/pc/video_memory.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

void VideoMemory::prepareWrites(uint32_t words) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Only whole pages inside the planes; the contents stay as they are. A kernel
    // without the advice (before 5.14) refuses it, and the pages fault as before.
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto start = reinterpret_cast<uintptr_t>(planes.data());
    uintptr_t end = start + std::min<uint32_t>(words, kPlaneBytes) * sizeof(uint32_t);
    start = (start + page - 1) & ~(page - 1);
    end &= ~(page - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)words;
#endif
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
