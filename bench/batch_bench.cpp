// SPDX-License-Identifier: MIT
// The PNG export of full screens, and one whole conversion of a batch worker (the
// program's ShowPicture of a screen image, then the export) without process start-up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "batch/convert.h"
#include "batch/png_export.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

std::string Scratch(const char* name) { return "/tmp/qel-bench-" + std::to_string(getpid()) + "-" + name; }

// A busy screen: diagonal bands of every colour of the mode, runs of a few pixels.
void FillScreen(int mode) {
    bench::SwitchOnAnew(bench::Disks::Kept);
    pc::setScreenMode(mode);
    int width = mode == 1 || mode == 7 || mode == 13 ? 320 : 640;
    int height = mode == 9 ? 350 : mode == 11 || mode == 12 ? 480 : 200;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pc::setPixel(x, y, ((x + y) / 6) % 256);
}

void ExportPng(benchmark::State& run) {
    int mode = static_cast<int>(run.range(0));
    FillScreen(mode);
    pc::Frame frame;
    pc::captureFrame(frame);
    std::string path = Scratch("export.png");
    for (auto _ : run) {
        batch::IndexedImage image;
        batch::pictureImage(frame, 0, 0, frame.width - 1, frame.height - 1, image);
        std::string error = pc::writeIndexedPng(image, path);
        if (!error.empty()) run.SkipWithError(error.c_str());
    }
    std::remove(path.c_str());
}
BENCHMARK(ExportPng)->Arg(1)->Arg(2)->Arg(9)->Arg(11)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);

void ConvertScreenImageToPng(benchmark::State& run) {
    std::string source = Scratch("PIC.V13"), output = Scratch("PIC.png");
    std::vector<uint8_t> file = {0xFD, 0x00, 0xA0, 0, 0, 0x00, 0xFA};
    for (int i = 0; i < 64000; ++i) file.push_back(static_cast<uint8_t>(((i % 320) + (i / 320)) / 6));
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    batch::Job job;
    job.source = source;
    job.output = output;
    batch::prepareConverter();
    for (auto _ : run) {
        batch::Result result = batch::convertFile(job, {});
        if (result.status == batch::Status::Failed) run.SkipWithError(result.message.c_str());
    }
    batch::finishConverter();
    std::remove(source.c_str());
    std::remove(output.c_str());
}
BENCHMARK(ConvertScreenImageToPng)->Unit(benchmark::kMillisecond);

}  // namespace

// What each file of a worker starts from: the machine switched on and the program started.
void ResetForAFile(benchmark::State& run) {
    for (auto _ : run) {
        bench::SwitchOnAnew(bench::Disks::Kept);
        pc::setScreenMode(13);
        benchmark::DoNotOptimize(pc::peek(pc::kVgaSegment, 0));
    }
}
BENCHMARK(ResetForAFile)->Unit(benchmark::kMicrosecond);
