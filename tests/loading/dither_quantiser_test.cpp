// SPDX-License-Identifier: MIT
// The web build's own quantiser against the native library on the same pictures, as the
// screen shows both (6-bit DAC): no more error per pixel, and no more error over 8 x 8
// blocks, which is what banding is (dithering keeps each block's mean near the source's).
#include "loading/dither_quantiser.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loading/quantiser.h"

namespace {

struct Rgba {
    std::string name;
    int width, height;
    std::vector<uint8_t> pixels;
};

int Shown(uint8_t value) { return (value / 4 * 255 + 31) / 63; }

// The mean absolute difference per component, over pixels and over 8 x 8 block means.
struct Errors {
    double pixel, block;
};

Errors ErrorsOf(const Rgba& source, const IndexedPicture& picture) {
    double pixel = 0, block = 0;
    int blocks = 0;
    const int w = source.width, h = source.height;
    for (int by = 0; by + 8 <= h; by += 8) {
        for (int bx = 0; bx + 8 <= w; bx += 8) {
            double sums[3] = {};
            for (int y = by; y < by + 8; ++y) {
                for (int x = bx; x < bx + 8; ++x) {
                    const size_t at = static_cast<size_t>(y * w + x);
                    const Rgb8& p = picture.palette.at(picture.pixels[at]);
                    const int shown[3] = {Shown(p.red), Shown(p.green), Shown(p.blue)};
                    for (int a = 0; a < 3; ++a) {
                        const int d = shown[a] - source.pixels[at * 4 + a];
                        pixel += std::abs(d);
                        sums[a] += d;
                    }
                }
            }
            for (double s : sums) block += std::abs(s / 64);
            ++blocks;
        }
    }
    return {pixel / (blocks * 64.0 * 3), block / (blocks * 3.0)};
}

// Deterministic noise in [-n, n].
int Noise(uint32_t& seed, int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(2 * n + 1)) - n;
}

std::vector<Rgba> Pictures() {
    std::vector<Rgba> out;
    auto make = [&out](const std::string& name, auto colour) {
        Rgba p{name, 320, 200, std::vector<uint8_t>(320 * 200 * 4, 255)};
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                uint8_t* q = &p.pixels[static_cast<size_t>(y * 320 + x) * 4];
                colour(x, y, q);
            }
        }
        out.push_back(std::move(p));
    };
    // A sky: a slow vertical gradient, where a reduction without dithering bands.
    make("sky", [](int x, int y, uint8_t* q) {
        q[0] = static_cast<uint8_t>(20 + y * 200 / 199);
        q[1] = static_cast<uint8_t>(60 + y * 120 / 199 + x / 16);
        q[2] = static_cast<uint8_t>(230 - y * 100 / 199);
    });
    // A photo's texture: smooth colour fields with grain.
    uint32_t seed = 7;
    make("grain", [&seed](int x, int y, uint8_t* q) {
        const double u = x / 320.0, v = y / 200.0;
        const double r = 128 + 100 * std::sin(6.3 * u + 2 * v), g = 128 + 90 * std::cos(5 * v - 3 * u),
                     b = 128 + 110 * std::sin(4 * (u + v));
        q[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(r) + Noise(seed, 12), 0, 255));
        q[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(g) + Noise(seed, 12), 0, 255));
        q[2] = static_cast<uint8_t>(std::clamp(static_cast<int>(b) + Noise(seed, 12), 0, 255));
    });
    // The photo sample, each 2 x 2 averaged, as the reader shrinks it first.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string file = std::string(QEL_SOURCE_DIR) + "/docs/modern-source.png";
    if (png_image_begin_read_from_file(&image, file.c_str()) != 0) {
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> full(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, full.data(), 0, nullptr) != 0) {
            const int w = static_cast<int>(image.width) / 2, h = static_cast<int>(image.height) / 2;
            Rgba p{"photo", w, h, std::vector<uint8_t>(static_cast<size_t>(w * h) * 4, 255)};
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    for (int a = 0; a < 3; ++a) {
                        int s = 0;
                        for (int k = 0; k < 4; ++k) {
                            s += full[(static_cast<size_t>(2 * y + k / 2) * image.width + 2 * x + k % 2) * 4 + a];
                        }
                        p.pixels[static_cast<size_t>(y * w + x) * 4 + a] = static_cast<uint8_t>((s + 2) / 4);
                    }
                }
            }
            out.push_back(std::move(p));
        }
    }
    png_image_free(&image);
    return out;
}

TEST(DitherQuantiser, AsCloseToTheSourceAsTheNativeLibraryAndNoBanding) {
    const std::vector<Rgba> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 3u) << "docs/modern-source.png was not read";
    for (const Rgba& source : pictures) {
        IndexedPicture own, native;
        ASSERT_TRUE(DitheredRgba(source.width, source.height, source.pixels, own)) << source.name;
        ASSERT_TRUE(QuantisedRgba(source.width, source.height, source.pixels, native)) << source.name;
        ASSERT_LE(own.palette.size(), 256u);
        ASSERT_EQ(own.pixels.size(), source.pixels.size() / 4);
        const Errors a = ErrorsOf(source, own), b = ErrorsOf(source, native);
        std::printf("%-6s own %.3f (blocks %.3f), native %.3f (blocks %.3f)\n", source.name.c_str(), a.pixel, a.block,
                    b.pixel, b.block);
        EXPECT_LE(a.pixel, b.pixel + 1.0) << source.name;
        EXPECT_LE(a.block, b.block + 0.5) << source.name;
    }
}

TEST(DitherQuantiser, FewColoursAndNoPixels) {
    // Two colours give two entries, each pixel shown as near its own as the DAC can; no
    // pixels give no picture.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {uint8_t(i % 2 ? 252 : 0), 0, uint8_t(i % 2 ? 0 : 128), 255});
    IndexedPicture picture;
    ASSERT_TRUE(DitheredRgba(8, 8, rgba, picture));
    EXPECT_EQ(picture.palette.size(), 2u);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_LE(std::abs(Shown(picture.palette[picture.pixels[i]].red) - (i % 2 ? 252 : 0)), 2) << i;
        EXPECT_LE(std::abs(Shown(picture.palette[picture.pixels[i]].blue) - (i % 2 ? 0 : 128)), 2) << i;
    }
    EXPECT_FALSE(DitheredRgba(0, 0, {}, picture));
}

}  // namespace
