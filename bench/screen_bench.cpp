// SPDX-License-Identifier: MIT
// How long the screen work of one full picture takes: drawing it pixel by pixel, loading
// it by copy, filling it with one box, taking a frame of it and turning that into RGB for
// a front-end.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "platform/frontend.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/platform.h"

namespace {

void FillByPixels(benchmark::State& run) {
    int mode = static_cast<int>(run.range(0));
    bench::SwitchOnAnew(bench::Disks::Kept);
    pc::setScreenMode(mode);
    int width = mode == 1 || mode == 7 || mode == 13 ? 320 : 640;
    int height = mode == 9 ? 350 : mode == 11 || mode == 12 ? 480 : 200;
    for (auto _ : run) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pc::setPixel(x, y, (x ^ y) & 15);
        benchmark::DoNotOptimize(pc::pixel(1, 1));
    }
    run.SetItemsProcessed(run.iterations() * width * height);
}
BENCHMARK(FillByPixels)->Arg(1)->Arg(2)->Arg(9)->Arg(11)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);

// A filled box over the whole screen, as a drawing of many large boxes asks again and again.
void FilledBoxOfTheScreen(benchmark::State& run) {
    int mode = static_cast<int>(run.range(0));
    bench::SwitchOnAnew(bench::Disks::Kept);
    pc::setScreenMode(mode);
    int colour = 0;
    for (auto _ : run) {
        pc::drawFilledBox(0, 0, 639, 479, ++colour & 15);
        benchmark::DoNotOptimize(pc::pixel(1, 1));
    }
}
BENCHMARK(FilledBoxOfTheScreen)->Arg(1)->Arg(2)->Arg(9)->Arg(11)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond);

void ReadBackPixels(benchmark::State& run) {
    bench::SwitchOnAnew(bench::Disks::Kept);
    pc::setScreenMode(12);
    for (auto _ : run) {
        long sum = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) sum += pc::pixel(x, y);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ReadBackPixels)->Unit(benchmark::kMillisecond);

void CopyScreenImageIntoMemory(benchmark::State& run) {
    bench::SwitchOnAnew(bench::Disks::Kept);
    pc::setScreenMode(13);
    for (auto _ : run) {
        for (uint32_t i = 0; i < 64000; ++i) pc::poke(pc::kVgaSegment, i, static_cast<uint8_t>(i));
    }
}
BENCHMARK(CopyScreenImageIntoMemory)->Unit(benchmark::kMicrosecond);

void CaptureAndRender(benchmark::State& run) {
    int mode = static_cast<int>(run.range(0));
    bench::SwitchOnAnew(bench::Disks::Kept);
    pc::setScreenMode(mode);
    pc::Frame frame;
    pc::RgbImage image;
    for (auto _ : run) {
        pc::captureFrame(frame);
        pc::renderFrame(frame, image);
        benchmark::DoNotOptimize(image.rgb.data());
    }
}
BENCHMARK(CaptureAndRender)->Arg(0)->Arg(1)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace
