// SPDX-License-Identifier: MIT
// How long the window takes to scale the screen: all of it (a new picture, a resize)
// and one changed text cell (the clock, the cursor's blink).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/frontends/common/picture_scaler.h"

namespace {

pc::RgbImage Pattern(int width, int height) {
    pc::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 3))};
    for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 7);
    return image;
}

// 640x400 text onto a full screen of 1920x1080 (fit: 1440x1080), or 320x200 onto it.
void ScaleWholeScreen(benchmark::State& run) {
    int width = static_cast<int>(run.range(0)), height = width == 640 ? 400 : 200;
    pc::RgbImage image = Pattern(width, height);
    pc::PictureScaler scaler;
    scaler.setSizes(width, height, 1440, 1080);
    std::vector<uint32_t> out(1440 * 1080);
    for (auto _ : run) {
        benchmark::DoNotOptimize(scaler.scale(image, {0, 0, width, height}, out.data(), 1440));
    }
    run.SetItemsProcessed(run.iterations() * 1440 * 1080);
}
BENCHMARK(ScaleWholeScreen)->Arg(640)->Arg(320)->Unit(benchmark::kMillisecond);

void ScaleOneTextCell(benchmark::State& run) {
    pc::RgbImage image = Pattern(640, 400);
    pc::PictureScaler scaler;
    scaler.setSizes(640, 400, 1440, 1080);
    std::vector<uint32_t> out(1440 * 1080);
    for (auto _ : run) benchmark::DoNotOptimize(scaler.scale(image, {320, 192, 8, 16}, out.data(), 1440));
}
BENCHMARK(ScaleOneTextCell)->Unit(benchmark::kMicrosecond);

}  // namespace
