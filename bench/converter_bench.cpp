// SPDX-License-Identifier: MIT
// How long saving a full 640 x 480 picture in another mode takes: the pixel file, the
// converter of each target and the screen image written, and the pixel file alone.
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_machine.h"
#include "loading/palette_tables.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "saving/screen_image_writer.h"
#include "browser/startup.h"
#include "state/state.h"

namespace {

// D: and C:\TMP in fresh host folders for the whole run.
struct Folders {
    std::string root;
    Folders() {
        char pattern[] = "/tmp/qel-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::string drive = root + "/d", temp = root + "/tmp";
        mkdir(drive.c_str(), 0755);
        mkdir(temp.c_str(), 0700);
        pc::mountDrive('D', drive);
        pc::setTempFolder(temp);
    }
    ~Folders() {
        nftw(
            root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
};

// A mode-12 picture in all 16 colours, described as a reader leaves it.
void DrawMode12Picture() {
    pc::setScreenMode(12);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pc::setPixel(x, y, (x / 8 + y / 8) & 15);
    PictureState& pic = state.picture;
    pic.screenMode = 12;
    SetPictureLimits(12);
    SetScreenDimensions(12);
    pic.paletteScale = 63;
    for (int i = 0; i < 256; ++i) {
        pic.paletteRed[i] = DefaultVgaPalette[i].red;
        pic.paletteGreen[i] = DefaultVgaPalette[i].green;
        pic.paletteBlue[i] = DefaultVgaPalette[i].blue;
    }
}

void SaveFullPictureAs(benchmark::State& run) {
    static Folders folders;
    bench::SwitchOnAnew(bench::Disks::Kept);
    ResetState();
    InitialiseState();
    auto target = static_cast<int16_t>(run.range(0));
    for (auto _ : run) {
        run.PauseTiming();
        DrawMode12Picture();
        std::string name = "D:\\BENCH.PCX";
        run.ResumeTiming();
        SaveScreenImage(name, target);
    }
    run.SetItemsProcessed(run.iterations() * 640 * 480);
}
BENCHMARK(SaveFullPictureAs)->Arg(1)->Arg(2)->Arg(11)->Arg(13)->Unit(benchmark::kMillisecond);

void PixelizeFullPicture(benchmark::State& run) {
    static Folders folders;
    bench::SwitchOnAnew(bench::Disks::Kept);
    ResetState();
    InitialiseState();
    for (auto _ : run) {
        run.PauseTiming();
        DrawMode12Picture();
        run.ResumeTiming();
        PixelizeScreen(pixelFileName);
    }
    pc::deleteFile(pixelFileName);
    run.SetItemsProcessed(run.iterations() * 640 * 480);
}
BENCHMARK(PixelizeFullPicture)->Unit(benchmark::kMillisecond);

}  // namespace
