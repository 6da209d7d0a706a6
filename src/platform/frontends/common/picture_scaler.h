// SPDX-License-Identifier: MIT
// The PC's picture scaled as a monitor shows it, sharp: every image pixel repeated a
// whole number of times in each direction (the least that reaches the target size),
// then that smoothed to the target size, so that no pixel is doubled unevenly. At an
// exact multiple no smoothing is left: nearest neighbour. Pure arithmetic.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontends/common/rgb_image.h"

namespace pc {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The rectangle of pixels that differ between two images of one size (all of the new
// one when the sizes differ); empty when they agree.
PixelRect changedPixels(const RgbImage& before, const RgbImage& after);

class PictureScaler {
public:
    // An image of imageWidth x imageHeight onto width x height.
    void setSizes(int imageWidth, int imageHeight, int width, int height);
    int width() const { return static_cast<int>(columns_.size()); }
    int height() const { return static_cast<int>(rows_.size()); }

    // The output pixels that depend on the image's pixels in `changed`, as 0x00RRGGBB
    // into out (stride pixels a row, the picture's top left at out); returns them.
    PixelRect scale(const RgbImage& image, PixelRect changed, uint32_t* out, int stride) const;

private:
    struct Tap {
        int first = 0, second = 0;  // image pixels blended
        int weight = 0;             // of the second, 0..256
    };
    static std::vector<Tap> taps(int from, int to);
    std::vector<Tap> columns_, rows_;
    int imageWidth_ = 0, imageHeight_ = 0;
};

}  // namespace pc
