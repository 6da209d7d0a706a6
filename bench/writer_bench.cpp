// SPDX-License-Identifier: MIT
// How long saving one full screen takes: the trimming search alone, and the BMP and RGB
// writers from the screen to a file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "bench_machine.h"
#include "loading/palette_tables.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "saving/bmp_writer.h"
#include "saving/crop_to_content.h"
#include "saving/rgb_writer.h"
#include "state/state.h"

namespace {

// A screen of the mode with the picture state that describes it; lit to its edges.
void ShowPicture(int16_t mode, bool lit) {
    bench::SwitchOnAnew(bench::Disks::Kept);
    ResetState();
    pc::setScreenMode(mode);
    state.picture.screenMode = mode;
    SetPictureLimits(mode);
    SetScreenDimensions(mode);
    for (int i = 0; i < 256; ++i) {
        state.picture.paletteRed[i] = DefaultVgaPalette[i].red;
        state.picture.paletteGreen[i] = DefaultVgaPalette[i].green;
        state.picture.paletteBlue[i] = DefaultVgaPalette[i].blue;
    }
    if (!lit) return;
    for (int y = 0; y <= state.picture.maxY; ++y) {
        for (int x = 0; x <= state.picture.maxX; ++x) pc::setPixel(x, y, (x + 3 * y) % 255 + 1);
    }
}

// Drive D: on a fresh host folder, for the files written.
struct Drive {
    Drive() {
        char pattern[] = "/tmp/qel-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) folder = pattern;
        pc::mountDrive('D', folder);
    }
    ~Drive() {
        bench::SwitchOnAnew();
        std::remove((folder + "/PIC.BMP").c_str());
        std::remove((folder + "/PIC.RGB").c_str());
        std::remove(folder.c_str());
    }
    std::string folder;
};

// Each pass saves the same picture again: the writer blanks the screen as it goes.
template <void (*Writer)(std::string&)>
void SaveScreen(benchmark::State& run) {
    Drive drive;
    const auto mode = static_cast<int16_t>(run.range(0));
    ShowPicture(mode, true);
    const pc::PixelBlock picture = pc::copyRect(0, 0, state.picture.maxX, state.picture.maxY);
    const PictureState shown = state.picture;
    for (auto _ : run) {
        run.PauseTiming();
        pc::putRect(0, 0, picture);
        state.picture = shown;
        run.ResumeTiming();
        std::string name = "D:\\PIC";
        Writer(name);
    }
    run.SetItemsProcessed(run.iterations() * picture.width * picture.height);
}
BENCHMARK_TEMPLATE(SaveScreen, WriteBmpPicture)
    ->Arg(1)
    ->Arg(2)
    ->Arg(9)
    ->Arg(11)
    ->Arg(12)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(SaveScreen, WriteRgbPicture)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);

// The longest search: a blank screen, every edge walking in until they cross.
void CropBlankScreen(benchmark::State& run) {
    const auto mode = static_cast<int16_t>(run.range(0));
    ShowPicture(mode, false);
    const PictureState shown = state.picture;
    for (auto _ : run) {
        state.picture = shown;
        CropToContent();
    }
}
BENCHMARK(CropBlankScreen)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);

}  // namespace
