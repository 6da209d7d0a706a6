// SPDX-License-Identifier: MIT
// How long a 640 x 480 photo takes from a PNG or JPEG file to the screen through
// ShowPicture (decoding, reduction to 256 colours with dithering, drawing scaled onto
// mode 13), and the reduction on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "loading/indexed_picture.h"
#include "loading/modern_fixture.h"
#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Waves of colour: every pixel a colour of its own, as in a photo.
std::vector<uint8_t> Photo(int channels) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels.push_back(uint8_t(127 + 127 * std::sin(x / 50.0)));
            pixels.push_back(uint8_t(127 + 127 * std::sin(y / 40.0 + x / 90.0)));
            pixels.push_back(uint8_t(127 + 127 * std::cos((x + y) / 70.0)));
            if (channels == 4) pixels.push_back(255);
        }
    }
    return pixels;
}

void ShowModern(benchmark::State& run, const char* name) {
    static BenchPictures photos;
    static bool made = false;
    if (!made) {
        photos.Write("PHOTO.PNG", modern_test::RgbaPng(kWidth, kHeight, Photo(4)));
        photos.Write("PHOTO.JPG", modern_test::Jpeg(kWidth, kHeight, Photo(3), 90));
        made = true;
    }
    ShowRepeatedly(run, photos, name);
    if (state.picture.screenMode != 13) run.SkipWithError(state.statusText.c_str());
}
BENCHMARK_CAPTURE(ShowModern, Png640x480, "PHOTO.PNG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowModern, Jpeg640x480, "PHOTO.JPG")->Unit(benchmark::kMillisecond);

void ReduceTo256(benchmark::State& run) {
    ShowOutcome refusal;
    std::vector<uint8_t> rgba = Photo(4);
    IndexedPicture picture;
    for (auto _ : run) {
        IndexedFromRgba(kWidth, kHeight, rgba, picture, refusal);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}
BENCHMARK(ReduceTo256)->Unit(benchmark::kMillisecond);

}  // namespace
