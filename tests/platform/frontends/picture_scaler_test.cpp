// SPDX-License-Identifier: MIT
#include "platform/frontends/common/picture_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

// An image of one row whose pixels are grey levels 0, 10, 20, ...
RgbImage Ramp(int width, int height) {
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cast wraps at 256, so larger ramps repeat levels: pixel 26 would be 260 and
            // becomes 4.
            auto v = static_cast<uint8_t>((x + y * width) * 10);
            image.rgb.insert(image.rgb.end(), {v, v, v});
        }
    }
    return image;
}

// The output starts as 0xDEAD, which is no grey level, so a pixel left undrawn shows up. The whole
// image is passed as changed, and the rectangle returned must cover the whole target.
std::vector<uint32_t> Scaled(const RgbImage& image, int width, int height) {
    PictureScaler scaler;
    scaler.setSizes(image.width, image.height, width, height);
    std::vector<uint32_t> out(static_cast<size_t>(width * height), 0xDEAD);
    EXPECT_EQ(scaler.scale(image, {0, 0, image.width, image.height}, out.data(), width),
              (PixelRect{0, 0, width, height}));
    return out;
}

// The multiplication copies the level into all three colour bytes: 10 becomes 0x0A0A0A.
uint32_t Grey(int v) { return static_cast<uint32_t>(v * 0x010101); }

TEST(PictureScaler, WholeMultiplesAreNearestNeighbour) {
    auto out = Scaled(Ramp(4, 2), 12, 4);
    for (int y = 0; y < 4; ++y) {
        // Each source pixel covers 3 by 2 outputs: output (7, 2) comes from column 2 of row 1,
        // pixel 6, level 60.
        for (int x = 0; x < 12; ++x) EXPECT_EQ(out[static_cast<size_t>(y * 12 + x)], Grey((x / 3 + y / 2 * 4) * 10));
    }
}

// 4 pixels onto 9: each repeated three times (12), then smoothed to 9. Every pixel keeps
// two pure outputs, with one blend at each boundary: none is doubled and its neighbour not.
TEST(PictureScaler, OtherSizesAreRepeatedThenSmoothed) {
    auto out = Scaled(Ramp(4, 1), 9, 1);
    std::vector<int> pure(4, 0);
    int blends = 0;
    for (uint32_t pixel : out) {
        int v = static_cast<int>(pixel & 0xFF);
        // Neighbouring levels differ by 10, so a mix of two lies strictly between multiples of 10
        // and cannot be counted as pure.
        if (v % 10 == 0) {
            ++pure[static_cast<size_t>(v / 10)];
        } else {
            ++blends;
        }
    }
    EXPECT_EQ(blends, 3);
    for (int count : pure) EXPECT_GE(count, 1);
    EXPECT_EQ(out.front(), Grey(0));
    EXPECT_EQ(out.back(), Grey(30));
}

TEST(PictureScaler, OnlyWhatDependsOnChangedPixelsIsDrawn) {
    RgbImage image = Ramp(8, 8);
    PictureScaler scaler;
    scaler.setSizes(8, 8, 16, 16);
    std::vector<uint32_t> out(16 * 16, 0xDEAD);
    // The scale is 2, so the changed rectangle at (2, 3), 1 wide and 2 high, becomes (4, 6), 2
    // wide and 4 high. Output outside it keeps its marker.
    EXPECT_EQ(scaler.scale(image, {2, 3, 1, 2}, out.data(), 16), (PixelRect{4, 6, 2, 4}));
    EXPECT_EQ(out[0], 0xDEADu);
    EXPECT_EQ(out[6 * 16 + 4], Grey((3 * 8 + 2) * 10 % 256));
    // A wrong image size draws nothing.
    EXPECT_TRUE(scaler.scale(Ramp(4, 4), {0, 0, 4, 4}, out.data(), 16).empty());
}

TEST(PictureScaler, ChangedPixelsAreBoundedByARectangle) {
    RgbImage a = Ramp(10, 6), b = a;
    EXPECT_TRUE(changedPixels(a, b).empty());
    // Changes one colour byte in pixel (7, 2) and another in pixel (3, 4). The box spans columns 3
    // to 7 and rows 2 to 4, hence 5 by 3.
    b.rgb[(2 * 10 + 7) * 3] ^= 1;
    b.rgb[(4 * 10 + 3) * 3 + 2] ^= 1;
    EXPECT_EQ(changedPixels(a, b), (PixelRect{3, 2, 5, 3}));
    // Images of different sizes cannot be compared pixel by pixel, so the whole of the second one
    // counts as changed.
    EXPECT_EQ(changedPixels(Ramp(5, 5), b), (PixelRect{0, 0, 10, 6}));
}

}  // namespace
}  // namespace pc
