// SPDX-License-Identifier: MIT
// How long the effects take on a full screen: the outline of a busy picture (many
// colour changes, so many points in the point file) and the twofold enlargement.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bench_machine.h"
#include "effects/effects_menu.h"
#include "effects/outline.h"
#include "loading/palette_tables.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// Colours come in blocks 3 pixels wide and 2 high, numbered 0 to 15: at x = 7, y = 5 the colour is
// (2 ^ 2) & 15 = 0, and at x = 9 it is 3 ^ 2 = 1.
void BusyPicture(int16_t mode) {
    pc::setScreenMode(mode);
    state.picture.screenMode = mode;
    SetPictureLimits(mode);
    SetScreenDimensions(mode);
    for (int y = 0; y <= state.picture.maxY; ++y)
        for (int x = 0; x <= state.picture.maxX; ++x) pc::setPixel(x, y, ((x / 3) ^ (y / 2)) & 15);
}

void OutlineOfABusyScreen(benchmark::State& run) {
    char folder[] = "/tmp/qel-effects-bench-XXXXXX";
    // mkdtemp fills in the X's in place, so from here on the array holds the real folder name.
    if (mkdtemp(folder) == nullptr) return run.SkipWithError("no temporary folder");
    bench::SwitchOnAnew();
    pc::setTempFolder(folder);
    ResetState();
    int16_t mode = static_cast<int16_t>(run.range(0));
    for (auto _ : run) {
        // Redrawn with the clock stopped, so that each pass starts from the same picture and only
        // the outline is timed.
        run.PauseTiming();
        BusyPicture(mode);
        run.ResumeTiming();
        OutlineSameScreen();
    }
    // The machine using the folder is replaced before the folder goes; rmdir takes only an empty
    // one, so the file is removed first.
    bench::SwitchOnAnew();
    std::remove((std::string(folder) + "/QEL-VEC.$$$").c_str());
    rmdir(folder);
}
BENCHMARK(OutlineOfABusyScreen)->Arg(13)->Arg(12)->Unit(benchmark::kMillisecond);

void EnlargeAFullScreen(benchmark::State& run) {
    bench::SwitchOnAnew(bench::Disks::Kept);
    ResetState();
    int16_t mode = static_cast<int16_t>(run.range(0));
    for (auto _ : run) {
        run.PauseTiming();
        BusyPicture(mode);
        // Queued afresh for each pass, so that a key is already waiting when EnlargeRegion starts.
        pc::pushKey(pc::Key{13, 0});
        run.ResumeTiming();
        EnlargeRegion();
    }
}
BENCHMARK(EnlargeAFullScreen)->Arg(13)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
