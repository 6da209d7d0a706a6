// SPDX-License-Identifier: MIT
#include "loading/quantiser.h"

#include <libimagequant.h>
#include <omp.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

// The reduction library loses a row buffer of every picture beyond four million pixels
// (its size grows with the threads it runs on, about a megabyte here), so a batch of
// photos in one process would grow without end. Every block it takes is counted, and
// what it still holds once its objects are destroyed is given back. One reduction runs
// at a time; the lock is for the library's own threads.
struct LiqBlocks {
    std::mutex lock;
    std::unordered_set<void*> live;
};

LiqBlocks& Blocks() {
    static LiqBlocks blocks;
    return blocks;
}

void* LiqAllocate(size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) return nullptr;
    LiqBlocks& blocks = Blocks();
    std::lock_guard<std::mutex> guard(blocks.lock);
    try {
        blocks.live.insert(p);
    } catch (const std::bad_alloc&) {
        std::free(p);  // the library takes a null block as a lack of memory
        return nullptr;
    }
    return p;
}

void LiqFree(void* p) {
    if (p == nullptr) return;
    LiqBlocks& blocks = Blocks();
    std::lock_guard<std::mutex> guard(blocks.lock);
    blocks.live.erase(p);
    std::free(p);
}

// Declared before the library's objects, so that it ends after them.
struct LiqLeftovers {
    ~LiqLeftovers() {
        LiqBlocks& blocks = Blocks();
        std::lock_guard<std::mutex> guard(blocks.lock);
        for (void* p : blocks.live) std::free(p);
        blocks.live.clear();
    }
};

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

bool QuantisedRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture) {
    LiqLeftovers leftovers;
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create_with_allocator(LiqAllocate, LiqFree));
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK) return false;
    // Speed 8 of 10: a fifth of the default's time on a full screen, for a little more error
    // that the dithering and the scaling onto the screen hide.
    liq_set_speed(attr.get(), 8);
    // The palette is shown through the VGA's DAC of 6 bits a component: told so, the
    // library dithers against the colours shown rather than against 8 bits the screen
    // drops (which darkens every colour by up to 3 levels), and has fewer colours to sort.
    liq_set_min_posterization(attr.get(), 2);
    std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image) return false;
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) return false;
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (liq_write_remapped_image(result.get(), image.get(), picture.pixels.data(), picture.pixels.size()) != LIQ_OK) {
        return false;
    }
    const liq_palette* palette = liq_get_palette(result.get());
    picture.palette.clear();
    for (unsigned i = 0; i < palette->count && i < 256; ++i) {
        picture.palette.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    }
    return !picture.palette.empty();
}

void SetQuantiserThreads(int threads) { omp_set_num_threads(threads); }
